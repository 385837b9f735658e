// The result lines of the win and lose screens: the score and best combo are unsigned and
// print as the values they are, also above 2147483647.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "screens/ResultText.h"

namespace {

TEST(ResultLines, PrintTheUnsignedValues)
{
  const struct
  {
    uint32_t value;
    const char* digits;
  } cases[] = {
      {0u, "0"},
      {486u, "486"},
      {2147483647u, "2147483647"},
      {2147483648u, "2147483648"},  // one past the signed range
      {4294967295u, "4294967295"},
  };
  for (const auto& c : cases) {
    char text[1024];
    ResultScoreLine(text, sizeof text, c.value);
    EXPECT_EQ(std::string(text), std::string("Score : ") + c.digits);
    ResultComboLine(text, sizeof text, c.value);
    EXPECT_EQ(std::string(text), std::string("Combo : ") + c.digits);
  }
}

TEST(ResultLines, ShortBufferIsCutNotOverrun)
{
  char text[8] = "xxxxxxx";
  ResultScoreLine(text, 6, 4294967295u);
  EXPECT_EQ(std::string(text), "Score");
}

}  // namespace
