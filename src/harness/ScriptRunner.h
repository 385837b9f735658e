// The harness's script: one command a line, consumed at every frame's message pump, where
// the real game receives its input.
#pragma once

#include <string>
#include <vector>

struct ScriptLine
{
  int number;
  std::string text;
  std::vector<std::string> words;
};

// Parses the script text; returns false (and prints the lines) when a command is unknown, so
// a misspelt script stops before anything runs. Arguments are checked as each line runs.
bool ScriptLoad(const std::string& text);
// Runs at each pump: executes commands until one needs frames to pass.
void ScriptPump();
// SIGTERM, SIGINT and SIGHUP close the window at the next pump (the game shuts down normally).
void ScriptInstallStopSignals();
bool ParseKey(const std::string& word, int* vk);
// Paths in the script are relative to the directory the harness was started in.
void ScriptSetStartDirectory(const std::string& dir);
std::string HarnessPath(const std::string& path);
