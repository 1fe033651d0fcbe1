/*
 * Turns the program's arguments into one CommandLine that says whether to start the editor, show
 * help or the version, export, or refuse with a message, and builds the help and version texts.
 * ParseCommandLine reads left to right into a single result, gathers plain arguments in a list,
 * and picks the action only once the whole line has been read. Problems come back as a Refuse
 * result, so nothing is printed or opened here. The format names, the options that decline a
 * question and much of the help come from the writer table, which keeps parsing and help in step.
 */
#include "app/command_line.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "writers/writer_table.h"

namespace velm {

namespace {

constexpr std::string_view kUsage =
    "Usage: velmscreen [/M] [FILE]\n"
    "       velmscreen --export FORMAT [OPTION]... DESIGN.VSD\n";

// Builds a fresh CommandLine, so whatever was read before the error is dropped and the caller sees
// only the action and the message.
CommandLine Refuse(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::Refuse;
  line.error = std::move(error);
  return line;
}

std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be a number: "12x" stops before the end, while an empty text, a leading
  // space or plus sign, and a value too large for int also give nothing.
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "A,B" with A in [lo_a, hi_a] and B in [lo_b, hi_b].
std::optional<std::pair<int, int>> ParsePair(std::string_view text, int lo_a, int hi_a, int lo_b,
                                             int hi_b) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  // The split is at the first comma, so "1,2,3" leaves "2,3" for the second number, which ParseInt
  // turns down.
  const auto a = ParseInt(text.substr(0, comma));
  const auto b = ParseInt(text.substr(comma + 1));
  if (!a || !b || *a < lo_a || *a > hi_a || *b < lo_b || *b > hi_b) return std::nullopt;
  return std::pair{*a, *b};
}

std::string FormatList() {
  std::string list;
  for (const WriterRow& row : Writers()) {
    // A row without an export name has nothing to type after --export, so it is not offered.
    if (row.export_name.empty()) continue;
    if (!list.empty()) list += ", ";
    list += row.export_name;
  }
  return list;
}

constexpr std::size_t kHelpColumn = 22;  // where an option's explanation starts
constexpr std::size_t kHelpWidth = 80;

// One line of --help for each question a writer asks: the option that answers it no and the
// formats that ask it.
std::string QuestionOptionsHelp() {
  std::vector<std::string_view> options;
  std::string text;
  for (const WriterRow& row : Writers()) {
    for (const WriterQuestion& question : row.questions) {
      // Several formats can share an option. It gets one line, worded as the first row that asks
      // it, and the loop below collects every format that does.
      if (std::find(options.begin(), options.end(), question.option) != options.end()) continue;
      options.push_back(question.option);
      std::string formats;
      for (const WriterRow& asking : Writers()) {
        const bool asks = std::any_of(asking.questions.begin(), asking.questions.end(),
                                      [&](const WriterQuestion& q) { return q.option == question.option; });
        if (!asks || asking.export_name.empty()) continue;
        formats += (formats.empty() ? "(" : ", ") + std::string(asking.export_name);
      }
      if (!formats.empty()) formats += ")";
      std::string line = "  " + std::string(question.option);
      // Pads to the column: "  --no-color" is 12 characters and gains 10 spaces. A resize also
      // cuts, so an option must stay under 20 characters to keep its name whole and a space after
      // it.
      line.resize(kHelpColumn, ' ');
      line += "answer no to \"" + std::string(QuestionText(question)) + "\"";
      // The 1 is the space before the formats. When the line would pass 80 columns they go on a
      // line of their own, indented to the same column.
      if (line.size() + 1 + formats.size() <= kHelpWidth)
        line += " " + formats;
      else
        line += "\n" + std::string(kHelpColumn, ' ') + formats;
      text += line + "\n";
    }
  }
  return text;
}

// A lone "-" is not an option: it is taken as a plain argument, or as the value of -o for standard
// output.
bool IsOption(const std::string& arg) { return arg.size() > 1 && arg.front() == '-'; }

// The file the editor starts with: the first argument that is not the "/M" switch itself.
std::string StartFile(const std::vector<std::string>& args) {
  for (const std::string& arg : args)
    if (arg != "/M" && arg != "/m") return arg;
  return {};
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  bool any_option = false;
  for (const std::string& arg : args) any_option = any_option || IsOption(arg);
  if (!any_option) {
    CommandLine line;
    line.first_argument = args.empty() ? std::string() : args.front();
    line.file = StartFile(args);
    return line;
  }

  CommandLine line;
  ExportRequest& request = line.request;
  bool exporting = false, help = false, version = false, export_options = false;
  std::vector<std::string> designs;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // A copy, since an attached value is cut off it below; args[i] keeps the full spelling for the
    // unknown option message.
    std::string arg = args[i];
    std::optional<std::string> attached;  // --option=value
    // Only long options are split: "--rows=1,5" becomes "--rows" and "1,5", but "-o=x" stays whole
    // and is refused as unknown.
    if (arg.starts_with("--")) {
      if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
        attached = arg.substr(eq + 1);
        arg.resize(eq);
      }
    }
    // Taking the next argument moves i past it, so call this once per option. That argument is
    // taken even if it starts with "-", and "--output=" yields an empty value rather than the next
    // argument.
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
      if (FindWriterByExportName(*format) == nullptr)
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
      // An empty name is refused because an empty output in the request means a file beside the
      // design.
      if (!file || file->empty()) return Refuse(arg + " needs a file name, or - for standard output");
      request.output = *file;
      export_options = true;
    } else if (const WriterQuestion* question = FindQuestionByOption(arg)) {
      if (!takes_no_value()) return Refuse(arg + " takes no value");
      request.declined.emplace_back(question->option);
      export_options = true;
    } else if (arg == "--rows") {
      const auto text = value();
      const auto pair = text ? ParsePair(*text, 1, 25, 1, 25) : std::nullopt;
      // "5,5" passes and shows one row; "9,3" is within range but refused for its order.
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

  // Tested after the loop, so help wins over the version and an export, yet a bad option anywhere
  // on the line is still refused.
  if (help) {
    line.action = CommandLine::Action::ShowHelp;
    return line;
  }
  if (version) {
    line.action = CommandLine::Action::ShowVersion;
    return line;
  }
  // With "--no-sound /M DEMO.VSD" the first argument is "/M" and the file DEMO.VSD; the action
  // keeps its default, StartEditor.
  if (!exporting && !export_options) {
    line.first_argument = designs.empty() ? std::string() : designs.front();
    line.file = StartFile(designs);
    return line;  // the editor, with its own options
  }
  // An option such as --rows or -o has no meaning in the editor, so without --export it is an
  // error rather than ignored.
  if (!exporting) return Refuse("these options need --export FORMAT");
  if (designs.empty()) return Refuse("--export needs a design file");
  // Every plain argument counts here, "/M" included.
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
      "needed), with FILE (a design file, or an ANSI screen named .ANS) loaded as L loads\n"
      "it; /M turns off the fast screen writes. With --export it writes a design file\n"
      "out as the editor's Save menu would, without opening the editor. An ANSI screen (a\n"
      "name holding .ANS) or a text file (.ASC, .TXT) is read as L and A import it, so the\n"
      "export converts ANSI and text art to any format.\n"
      "\n"
      "Formats:\n";
  for (const WriterRow& row : Writers()) {
    if (row.export_name.empty()) continue;
    std::string name(row.export_name);
    // Pads the name so the summaries line up; a name over 10 characters would touch its summary or
    // be cut.
    name.resize(11, ' ');
    text += "  " + name + std::string(row.summary) + " (" + std::string(row.extension) + ")\n";
  }
  text +=
      "\n"
      "Options:\n"
      "  --no-sound          start the editor without tones\n"
      "  --no-mouse          start the editor leaving the mouse to the terminal\n"
      "  --export FORMAT     write the design in FORMAT\n"
      "  -o, --output FILE   the output file; - for standard output (default: the name the\n"
      "                      Save menu gives it, such as DEMO.PAS, beside the design)\n";
  text += QuestionOptionsHelp();
  text +=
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
