// Where the game finds its data and where it writes its files. The game reads everything
// relative to its working directory, the game folder ("./meshes/...", "./assets/..."). An
// installed copy finds that folder beside its executable; where the game folder cannot be
// written (an installed copy), the files the game writes (high scores, the chart editor's
// notes) live in the player's data folder instead, seeded from the shipped copy.
#pragma once

#include <cstddef>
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
// (no user folder) the game folder's file, whose failures the caller reports as before. An
// absolute path is no game-folder path and stays as it is.
std::string VXDataChooseWritePath(const std::string& relative, bool gameFileWritable,
                                  const std::string& userFolder);

// Whether the game may write `path`: neither its folder (replacing a file renames a new one
// into place) nor the file refuses writing. A missing folder does not refuse: the writer's
// failure there is reported as before, and nothing moves to the player's folder.
bool VXDataCanWrite(const std::string& path);

// Makes `path` ready to be written in the user folder: its folders are created and, when it is
// missing, it becomes a whole copy of `shipped` (if that exists) through VXDataReplaceFile, so
// the copy is complete or absent, never cut short. A failed copy is tried again next time.
void VXDataPrepareUserCopy(const std::string& shipped, const std::string& path);

// The path to write `relative` at. A user-folder file is prepared first: its folders are
// created, and a missing one starts as a copy of the shipped file where there is one.
std::string VXDataWritePath(const std::string& relative);
// The path to read `relative` from: the file the game writes where it exists, else the
// shipped one. Creates nothing. A save reads its old contents from here, so the shipped
// entries count until the player's copy exists.
std::string VXDataReadPath(const std::string& relative);

// The folder part of a path ("." for a bare name, "/" for a file at the root).
std::string VXDataFolderOf(const std::string& path);

// ---- The file service: every file the game writes or reads whole goes through these. ----

// No data file of the game comes near this: the largest mesh file is under 200 KiB, a chart
// of a long song a few hundred KiB. A bigger file (or /dev/zero behind a link) is refused
// before it can take the memory.
constexpr size_t VX_DATA_FILE_LIMIT = (size_t)64 << 20;

enum VXDataReadResult
{
  VX_DATA_READ_OK,
  VX_DATA_READ_MISSING,      // no such file (errno ENOENT or ENOTDIR)
  VX_DATA_READ_NOT_REGULAR,  // a directory, FIFO, device or socket: never opened for reading
  VX_DATA_READ_TOO_LARGE,    // more than the limit
  VX_DATA_READ_FAILED,       // open or read failed; errno says why
};

// Reads the whole of the regular file at `path`, at most `limit` bytes, into *out (replaced;
// empty unless the result is OK). The file is opened without blocking (a FIFO never waits for
// a writer) and checked to be a regular file before a byte is read. Symbolic links are
// followed. errno is set for MISSING and FAILED.
VXDataReadResult VXDataReadWholeFile(const std::string& path, size_t limit, std::string* out);
// Why a read that was not OK failed, as the end of a sentence ("it is not a regular file").
std::string VXDataReadResultText(VXDataReadResult result, int error);
// The game's line for a data file it reads as missing: "Unable to open file" (no line break),
// for a missing file, a directory or another special file alike; a file beyond the limit
// names itself and the limit on a line of its own.
void VXDataPrintUnreadable(const char* path, VXDataReadResult result, int error);

// Why a replace failed: the step ("writing", "renaming", ...) and its errno. A replace that
// succeeded may still report that the folder could not be synced (folderSyncError != 0).
struct VXDataWriteReport
{
  const char* failedStep = nullptr;
  int error = 0;
  int folderSyncError = 0;
};

// Replaces the file at `path` by one holding exactly `bytes`, or leaves it as it was: a
// temporary file made by mkstemp in the same folder ("<name>.new-XXXXXX"), every write
// checked, fsync, rename over `path`, fsync of the folder. The new file keeps the mode of the
// file it replaces; a new file is private to the player (0600). A symbolic link at `path` is
// replaced by the file itself, its target left alone (reads follow links, writes never do).
// Temporary files of `path` left by a save that was killed are removed first. Takes the
// folder's lock (below) for its own duration. Returns whether the new bytes are in place.
bool VXDataReplaceFile(const std::string& path, const std::string& bytes,
                       VXDataWriteReport* report = nullptr);

// An advisory lock (flock) on the folder of a file, held from construction to destruction, so
// that a read, merge and replace of a file there is not interleaved with another copy of the
// game doing the same. Every replace takes it; a nested lock of the same folder in the same
// thread only counts up. Without a folder to lock, locked() is false and nothing waits.
class VXDataFolderLock
{
public:
  explicit VXDataFolderLock(const std::string& path);
  ~VXDataFolderLock();
  VXDataFolderLock(const VXDataFolderLock&) = delete;
  VXDataFolderLock& operator=(const VXDataFolderLock&) = delete;
  bool locked() const { return slot_ >= 0; }

private:
  int slot_ = -1;
};
