#pragma once

// `fulbex --session ...` is played by fulbex-session, a program of its own,
// so that the program's normal start does not load what playing a session
// takes (Qt Test's input events). It is looked for beside this program (the
// build tree) and in ../lib/fulbex (an installation).
inline constexpr const char* kSessionPlayer = "fulbex-session";

// Replaces this process with the session player, given argv's arguments after
// "--session". Returns only when it cannot be started, with the exit status of
// a session that cannot start, having said why on stderr.
int ExecSessionPlayer(int argc, char** argv);
