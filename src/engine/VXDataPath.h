// Where the game finds its data and where it writes its files. The game reads everything
// relative to its working directory, the game folder ("./meshes/...", "./assets/..."). An
// installed copy finds that folder beside its executable; where the game folder cannot be
// written (an installed copy), the files the game writes (high scores, the chart editor's
// notes) live in the player's data folder instead, seeded from the shipped copy.
#pragma once

#include <iosfwd>
#include <string>

// Makes the game folder the working directory when the current one is not one: the folder of
// an installed copy (share/tembral beside the executable's bin/) or the source tree's game/.
// Returns false, changing nothing, when neither is found.
bool VXDataEnterGameFolder();

// The player's data folder: $XDG_DATA_HOME/tembral, else ~/.local/share/tembral (XDG data
// folders are absolute; a relative one is ignored). Empty when neither can be named.
std::string VXDataUserFolder();

// The choice alone: where `relative` ("./meshes/x.txt", a game-folder path) is written. The
// game folder's own file where that can be written, else the same path under userFolder, else
// (no user folder) the game folder's file, whose failures the caller reports as before.
std::string VXDataChooseWritePath(const std::string& relative, bool gameFileWritable,
                                  const std::string& userFolder);

// Whether the game may write `path`: neither its folder (replacing a file renames a new one
// into place) nor the file refuses writing. A missing folder does not refuse: the writer's
// failure there is reported as before, and nothing moves to the player's folder.
bool VXDataCanWrite(const std::string& path);

// Makes `path` ready to be written in the user folder: its folders are created and, when it is
// missing, it starts as a whole copy of `shipped` (if that exists).
void VXDataPrepareUserCopy(const std::string& shipped, const std::string& path);

// The path to write `relative` at. A user-folder file is prepared first: its folders are
// created, and a missing one starts as a copy of the shipped file where there is one.
std::string VXDataWritePath(const std::string& relative);
// The path to read `relative` from: the file the game writes where it exists, else the
// shipped one. Creates nothing.
std::string VXDataReadPath(const std::string& relative);

// Opens `path` for reading, in binary. A directory, which a stream opens and then reads nothing
// from, counts as a file that cannot be opened. Returns whether `in` is open.
bool VXDataOpenFile(std::ifstream* in, const char* path);
