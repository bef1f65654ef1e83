#pragma once
// The network screens' files for the data kit: the network map's level flags
// (NETFLAG), its name font (NETFONT) and the players' hands (MAPHAND) under dir/LDATA,
// in the colours of map palette 0; and the English texts of the network screens.
#include <string>

namespace datakit {

std::string write_network_art(const std::string& dir, bool id_coded);
// An English text of the network screens for a text number, or null.
const char* network_text_label(int number);

}  // namespace datakit
