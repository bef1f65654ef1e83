# Sourced by play.sh, test.sh and .ci/run: makes sure the Debian packages the
# build needs are present. Installs them with apt-get when running as root,
# otherwise prints the command to run and stops.
GH_PACKAGES="cmake ninja-build g++ clang libclang-rt-14-dev pkg-config zlib1g-dev libsdl2-dev \
libgtest-dev libgmock-dev libbenchmark-dev ccache lld xvfb xauth xdotool \
libavformat-dev libavcodec-dev libavutil-dev libenet-dev"

gh_ensure_packages() {
  local missing=""
  for p in $GH_PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" = 0 ]; then
    echo "Installing:$missing"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
  else
    echo "These packages are missing:$missing"
    echo "Install them with:  sudo apt-get install -y$missing"
    exit 1
  fi
}
