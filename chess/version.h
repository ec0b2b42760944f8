// The program's name and version, shown in the banner, answered to "name"
// and written into the PGN tags of tournament games.
#pragma once

namespace zrbChess {

inline constexpr char kProgramName[] = "Tavolen 3.1.24";

}  // namespace zrbChess
