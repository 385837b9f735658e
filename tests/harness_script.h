// Runs a harness script from a test: the headless game started at a state with extra
// options, its output kept in a folder of the test's own. Screenshots the script takes
// (with DIR standing for that folder) are read back as RGBA frames.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Writes script (DIR replaced by dir) to dir/script.txt and runs it; dir/out.txt keeps the
// output. Succeeds when the harness exits 0.
::testing::AssertionResult RunHarnessScript(const std::filesystem::path& dir, const std::string& state,
                                            const std::string& args, std::string script);
// A PNG the script wrote, as RGBA.
::testing::AssertionResult ReadShot(const std::filesystem::path& file, std::vector<uint8_t>* rgba, int* w,
                                    int* h);
