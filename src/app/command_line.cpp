#include "app/command_line.h"

#include <charconv>
#include <optional>

#include "app/export.h"

namespace velm {

namespace {

constexpr std::string_view kUsage =
    "Usage: velmscreen [/M]\n"
    "       velmscreen --export FORMAT [OPTION]... DESIGN.VSD\n";

CommandLine Refuse(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::Refuse;
  line.error = std::move(error);
  return line;
}

std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "A,B" with A in [lo_a, hi_a] and B in [lo_b, hi_b].
std::optional<std::pair<int, int>> ParsePair(std::string_view text, int lo_a, int hi_a, int lo_b,
                                             int hi_b) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto a = ParseInt(text.substr(0, comma));
  const auto b = ParseInt(text.substr(comma + 1));
  if (!a || !b || *a < lo_a || *a > hi_a || *b < lo_b || *b > hi_b) return std::nullopt;
  return std::pair{*a, *b};
}

std::string FormatList() {
  std::string list;
  for (const ExportFormat& format : ExportFormats()) {
    if (!list.empty()) list += ", ";
    list += format.name;
  }
  return list;
}

bool IsOption(const std::string& arg) { return arg.size() > 1 && arg.front() == '-'; }

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  bool any_option = false;
  for (const std::string& arg : args) any_option = any_option || IsOption(arg);
  if (!any_option) {
    CommandLine line;
    line.first_argument = args.empty() ? std::string() : args.front();
    return line;
  }

  CommandLine line;
  ExportRequest& request = line.request;
  bool exporting = false, help = false, version = false, export_options = false;
  std::vector<std::string> designs;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::optional<std::string> attached;  // --option=value
    if (arg.starts_with("--")) {
      if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
        attached = arg.substr(eq + 1);
        arg.resize(eq);
      }
    }
    auto value = [&]() -> std::optional<std::string> {
      if (attached) return attached;
      if (i + 1 < args.size()) return args[++i];
      return std::nullopt;
    };
    auto takes_no_value = [&] { return !attached; };

    if (arg == "--help" || arg == "-h") {
      if (!takes_no_value()) return Refuse(arg + " takes no value");
      help = true;
    } else if (arg == "--version") {
      if (!takes_no_value()) return Refuse(arg + " takes no value");
      version = true;
    } else if (arg == "--export") {
      const auto format = value();
      if (!format) return Refuse("--export needs a format: " + FormatList());
      if (FindExportFormat(*format) == nullptr)
        return Refuse("unknown format '" + *format + "' (formats: " + FormatList() + ")");
      request.format = *format;
      exporting = true;
    } else if (arg == "--no-sound") {
      if (!takes_no_value()) return Refuse(arg + " takes no value");
      line.sound = false;
    } else if (arg == "--no-mouse") {
      if (!takes_no_value()) return Refuse(arg + " takes no value");
      line.mouse = false;
    } else if (arg == "-o" || arg == "--output") {
      const auto file = value();
      if (!file || file->empty()) return Refuse(arg + " needs a file name, or - for standard output");
      request.output = *file;
      export_options = true;
    } else if (arg == "--no-color" || arg == "--no-colour") {
      if (!takes_no_value()) return Refuse(arg + " takes no value");
      request.colour = false;
      export_options = true;
    } else if (arg == "--no-fast-screens") {
      if (!takes_no_value()) return Refuse(arg + " takes no value");
      request.fast_screens = false;
      export_options = true;
    } else if (arg == "--no-clear-screen") {
      if (!takes_no_value()) return Refuse(arg + " takes no value");
      request.clear_screen = false;
      export_options = true;
    } else if (arg == "--rows") {
      const auto text = value();
      const auto pair = text ? ParsePair(*text, 1, 25, 1, 25) : std::nullopt;
      if (!pair || pair->first > pair->second)
        return Refuse("--rows needs FIRST,LAST with 1 <= FIRST <= LAST <= 25");
      request.first_row = pair->first;
      request.last_row = pair->second;
      export_options = true;
    } else if (IsOption(arg)) {
      return Refuse("unknown option '" + args[i] + "'");
    } else {
      designs.push_back(arg);
    }
  }

  if (help) {
    line.action = CommandLine::Action::ShowHelp;
    return line;
  }
  if (version) {
    line.action = CommandLine::Action::ShowVersion;
    return line;
  }
  if (!exporting && !export_options) {
    line.first_argument = designs.empty() ? std::string() : designs.front();
    return line;  // the editor, with its own options
  }
  if (!exporting) return Refuse("these options need --export FORMAT");
  if (designs.empty()) return Refuse("--export needs a design file");
  if (designs.size() > 1) return Refuse("one design file at a time, not " + std::to_string(designs.size()));
  request.design_path = designs.front();
  line.action = CommandLine::Action::Export;
  return line;
}

std::string HelpText() {
  std::string text(kUsage);
  text +=
      "\n"
      "Without options, VELM SCREEN starts the full-screen editor (an 80 x 25 terminal is\n"
      "needed); /M turns off the fast screen writes. With --export it writes a design file\n"
      "out as the editor's Save menu would, without opening the editor.\n"
      "\n"
      "Formats:\n";
  for (const ExportFormat& format : ExportFormats()) {
    std::string name(format.name);
    name.resize(11, ' ');
    text += "  " + name + std::string(format.summary) + "\n";
  }
  text +=
      "\n"
      "Options:\n"
      "  --no-sound          start the editor without tones\n"
      "  --no-mouse          start the editor leaving the mouse to the terminal\n"
      "  --export FORMAT     write the design in FORMAT\n"
      "  -o, --output FILE   the output file; - for standard output (default: the name the\n"
      "                      Save menu gives it, such as DEMO.PAS, beside the design)\n"
      "  --no-color          answer no to \"Do you want color?\" (pascal, dbase)\n"
      "  --no-fast-screens   answer no to \"Do you want fast screens?\" (pascal)\n"
      "  --no-clear-screen   answer no to \"Do you want a Clear Screen at the beginning?\"\n"
      "                      (ansi, ansi-utf8)\n"
      "  --rows FIRST,LAST   the rows a png shows (default 1,24)\n"
      "  -h, --help          show this help and exit\n"
      "      --version       show the version and exit\n"
      "\n"
      "Every other question is answered yes. Exit status: 0 on success, 1 when the design\n"
      "cannot be read or the output cannot be written, 2 for a wrong command line.\n";
  return text;
}

std::string VersionText() { return std::string("velmscreen ") + VELM_VERSION + "\n"; }

}  // namespace velm
