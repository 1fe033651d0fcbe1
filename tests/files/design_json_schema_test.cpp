// The JSON the export writes follows the schema published in docs/, checked by a JSON Schema
// validator (Debian python3-jsonschema), over every design fixture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "files/design_json.h"
#include "support/missing_tool.h"
#include "support/temp_folder.h"
#include "support/tmux_pane.h"

namespace velm {
namespace {

namespace fs = std::filesystem;

TEST(DesignJsonSchema, EveryExportedFixtureFollowsTheSchema) {
  // Importing the module first tells a machine without the validator from a schema failure, which
  // would otherwise look alike as a non-zero status at the end.
  if (testing::RunCommand({"python3", "-c", "import jsonschema"}).status != 0)
    return test::SkipOrFailWithout("python3-jsonschema is missing");
  test::TempFolder folder("velm-json-schema");
  int written = 0;
  for (const char* fixtures : {"design_file", "app"})
    for (const auto& entry : fs::directory_iterator(fs::path(VELM_FIXTURES) / fixtures)) {
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      const DesignFileRead read = ReadDesignFile(bytes);
      // A fixture the reader refuses is passed over, not failed; the count after the loop is what
      // notices a reader that refuses too much.
      if (!read.ok) continue;
      // The unnamed stream is destroyed at the end of the statement, so each file is flushed and
      // closed before Python opens it.
      std::ofstream(fs::path(folder.path()) / (entry.path().stem().string() + ".json"), std::ios::binary)
          << DesignJsonBytes(read.loaded.design);
      ++written;
    }
  // Without this floor an empty folder would pass, since the script's loop would run zero times
  // and still print "valid".
  ASSERT_GE(written, 5);
  // An uncaught exception from check_schema or validate ends Python with a non-zero status before
  // the last print.
  const auto check = testing::RunCommand(
      {"python3", "-c",
       "import json, sys, glob, jsonschema\n"
       "schema = json.load(open(sys.argv[1]))\n"
       "jsonschema.Draft202012Validator.check_schema(schema)\n"
       "for name in sorted(glob.glob(sys.argv[2] + '/*.json')):\n"
       "    jsonschema.validate(json.load(open(name, encoding='utf-8')), schema,\n"
       "                        cls=jsonschema.Draft202012Validator)\n"
       "print('valid')\n",
       std::string(VELM_SOURCE_DIR) + "/docs/design.schema.json", folder.path()});
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_NE(check.output.find("valid"), std::string::npos) << check.output;
}

}  // namespace
}  // namespace velm
