/*
 * Keeps one table of rows that tie a menu key and an export name to a builder, and answers lookups
 * in it. Small functions ahead of the table fit the writers' own results to GeneratedFile, whose
 * optional fields the Save menu copies into the editor once the file is written. Lookups scan in
 * table order and return the first match, so a built-in row wins over a registered one with the
 * same key or name. Row pointers and the Writers span point into the vector, so do not keep them
 * across the creation or destruction of a RegisteredWriter.
 */
#include "writers/writer_table.h"

#include <algorithm>
#include <utility>

#include "files/design_file.h"
#include "files/design_json.h"
#include "platform/dos_files.h"
#include "platform/keys.h"
#include "writers/ansi_utf8.h"
#include "writers/ansi_writer.h"
#include "writers/ascii_writer.h"
#include "writers/asm_writer.h"
#include "writers/basic_writer.h"
#include "writers/c_writer.h"
#include "writers/dbase_writer.h"
#include "writers/ncurses_writer.h"
#include "writers/html_writer.h"
#include "writers/pascal_writer.h"
#include "writers/picture.h"
#include "writers/prolog_writer.h"
#include "writers/python_writer.h"

namespace velm {

namespace {

// ---- The builders: each writer's own build function, given what the table's input holds ---

std::string NameWithoutDrive(std::string_view program_name) {
  std::string name(program_name);
  StripColon(name);
  return name;
}

GeneratedFile PascalFile(const WriterInput& in) {
  const std::string name = NameWithoutDrive(in.program_name);
  const PascalAnswers answers{in.answers.Yes(kColourQuestion), in.answers.Yes(kFastScreensQuestion)};
  // The program line takes the file's own name: a folder in it would not compile.
  GeneratedFile file = BuildPascalProgram(in.design, DosBaseName(name), answers);
  // The editor's name loses its drive but keeps its folder: C:\WORK\DEMO becomes \WORK\DEMO here,
  // while the program line above gets the base name alone.
  file.ProgramName = name;
  file.note = FreePascalUnitNote(FileNameWithDefault(std::string_view(name), ".PAS"));
  return file;
}

GeneratedFile BasicFile(const WriterInput& in) { return BuildBasicProgram(in.design); }

GeneratedFile CFile(const WriterInput& in) { return BuildCProgram(in.design); }

GeneratedFile AsmFile(const WriterInput& in) {
  const AsmProgram program = BuildAsmProgram(in.design);
  GeneratedFile file;
  file.bytes = program.bytes;
  // With true here the menu would copy CurFore and CurBack into the design, and this builder fills
  // neither.
  file.SetsColours = false;
  // The cursor is present but both halves start empty. A half is filled only when the program
  // wrote that coordinate, and the menu leaves CursorRow or CursorCol alone for an empty one.
  file.Cursor.emplace();
  if (program.rows_written) file.Cursor->row = program.last_row;
  if (program.cols_written) file.Cursor->col = program.last_col;
  return file;
}

GeneratedFile DbaseFile(const WriterInput& in) {
  GeneratedFile file = BuildDbaseProgram(in.design, in.answers.Yes(kColourQuestion));
  file.ProgramName = NameWithoutDrive(in.program_name);
  return file;
}

GeneratedFile PrologFile(const WriterInput& in) { return BuildPrologProgram(in.design); }

GeneratedFile AnsiFile(const WriterInput& in) {
  GeneratedFile file = BuildAnsiFile(in.design, in.answers.Yes(kClearScreenQuestion));
  file.ProgramName = NameWithoutDrive(in.program_name);
  return file;
}

// ProgramName is not filled here: the row's menu key is 0, so the Save menu, which would copy it,
// does not reach this builder.
GeneratedFile AnsiUtf8File(const WriterInput& in) {
  return BuildAnsiUtf8File(in.design, in.answers.Yes(kClearScreenQuestion));
}

GeneratedFile AsciiTextFile(const WriterInput& in) {
  AsciiFile ascii = BuildAsciiFile(in.design);
  GeneratedFile file;
  file.bytes = std::move(ascii.bytes);
  file.SetsColours = false;
  // The menu puts this text into the editor's LineBuffer after a successful write.
  file.LineBuffer = std::move(ascii.last_row_text);
  return file;
}

GeneratedFile PictureFile(const WriterInput& in) {
  const Picture picture = RenderPicture(PictureCells(in.design, in.first_row, in.last_row));
  GeneratedFile file;
  file.SetsColours = false;
  // A failed drawing must leave a refusal that is not empty, since that is what stops the menu
  // from writing the file. The fixed prefix guarantees it even if picture.error is empty.
  if (picture.ok)
    file.bytes = picture.png;
  else
    file.refusal = "cannot draw the picture: " + picture.error;
  return file;
}

// The program's own name is the file's, without its folder.
GeneratedFile NcursesFile(const WriterInput& in) {
  GeneratedFile file;
  const std::string name = NameWithoutDrive(in.program_name);
  file.bytes = BuildNcursesProgram(in.design, DosBaseName(name));
  file.SetsColours = false;
  return file;
}

GeneratedFile PythonFile(const WriterInput& in) {
  GeneratedFile file;
  const std::string name = NameWithoutDrive(in.program_name);
  file.bytes = BuildPythonModule(in.design, DosBaseName(name));
  file.SetsColours = false;
  return file;
}

GeneratedFile HtmlFile(const WriterInput& in) {
  // The name without its drive is a temporary that lasts until this return expression ends, so a
  // view into it is good inside BuildHtmlPage but must not be kept in the result.
  return BuildHtmlPage(in.design, DosBaseName(NameWithoutDrive(in.program_name)));
}

GeneratedFile JsonFile(const WriterInput& in) {
  GeneratedFile file;
  file.bytes = DesignJsonBytes(in.design);
  file.SetsColours = false;
  return file;
}

// ---- The table ------------------------------------------------------------------------------

using Message = MessageAfterWriting;

// The values follow WriterRow's field order, so a field added in the middle there shifts them all.
// Rows that stop before the last field get for_terminal false. An empty menu_message also switches
// off the narrowing of used rows, so giving such a row a message changes what the menu saves.
std::vector<WriterRow> BuiltInWriters() {
  return {
      {'P', ".PAS", "pascal", "Turbo Pascal program", "Write standard Pascal program.",
       {kColourQuestion, kFastScreensQuestion}, PascalFile, Message::Cleared},
      {'B', ".BAS", "basic", "BASICA program", "Write BASIC program.", {}, BasicFile,
       Message::Cleared},
      {'C', ".C", "c", "C program", "Write C program.", {}, CFile, Message::Cleared},
      {'M', ".ASM", "asm", "8086 assembler program", "Write Assembler program.", {}, AsmFile,
       Message::CreatingKept},
      {'D', ".PRG", "dbase", "dBASE III Plus program", "Write dBASE III Plus program.",
       {kColourQuestion}, DbaseFile, Message::Cleared},
      {'L', ".PRO", "prolog", "Turbo Prolog program", "Write Prolog program.", {}, PrologFile,
       Message::CreatingKept},
      {'E', ".ANS", "ansi", "ANSI screen file, code page 437", "Write ANSI file.",
       {kClearScreenQuestion}, AnsiFile, Message::CreatingKept, true},
      {'A', ".ASC", "ascii", "plain text file", "", {}, AsciiTextFile, Message::CreatingKept},
      {0, ".ANS", "ansi-utf8", "ANSI screen file, characters in UTF-8", "Write ANSI file.",
       {kClearScreenQuestion}, AnsiUtf8File, Message::CreatingKept, true},
      {0, ".PNG", "png", "picture in the PC's 8 x 16 font and colours", "", {}, PictureFile,
       Message::CreatingKept},
      // Lower-case extensions: cc takes a .C file for C++, and Python imports only .py files.
      {'N', ".c", "ncurses", "C program for ncursesw, fields in a libform form (Save menu: N)", "", {},
       NcursesFile, Message::CreatingKept},
      {'Y', ".py", "python", "Python 3 curses module and program (Save menu: Y)", "", {}, PythonFile,
       Message::CreatingKept},
      {0, ".HTML", "html", "a web page: the screen, its fields in a form, its teletype lines",
       "", {}, HtmlFile, Message::CreatingKept},
      {0, ".JSON", "json", "the whole design as JSON, which L loads back", "", {}, JsonFile,
       Message::CreatingKept},
  };
}

// The table is built on first use, so a RegisteredWriter with static lifetime finds it ready
// whatever the order of initialisation, and it is destroyed after that object.
std::vector<WriterRow>& Table() {
  static std::vector<WriterRow> table = BuiltInWriters();
  return table;
}

}  // namespace

std::string_view QuestionText(const WriterQuestion& question) {
  const std::size_t mark = question.prompt.find('?');
  // The question mark is kept: in "Do you want color? (Y/N) " it stands at index 17, so the first
  // 18 characters are returned. A prompt without one comes back whole.
  return mark == std::string_view::npos ? question.prompt : question.prompt.substr(0, mark + 1);
}

void WriterAnswers::Set(const WriterQuestion& question, bool yes) {
  // Removing the option first makes the last answer count and keeps the list free of duplicates:
  // no followed by yes leaves nothing declined. The list holds views, so the option's text must
  // outlive the answers.
  std::erase(declined_, question.option);
  if (!yes) declined_.push_back(question.option);
}

bool WriterAnswers::Yes(const WriterQuestion& question) const {
  // The comparison is by text, not address, because the menu sets answers with a row's copy of a
  // question while builders ask with the constant.
  return std::find(declined_.begin(), declined_.end(), question.option) == declined_.end();
}

std::span<const WriterRow> Writers() { return Table(); }

const WriterRow* FindWriterByKey(std::uint8_t key) {
  key = Upcase(key);
  // Rows outside the menu carry key 0, so without this test a 0 would find the first of them,
  // ansi-utf8.
  if (key == 0) return nullptr;
  for (const WriterRow& row : Table())
    if (row.menu_key == key) return &row;
  return nullptr;
}

const WriterRow* FindWriterByExportName(std::string_view name) {
  // An empty export name marks a row for the menu alone and must not be found by an empty
  // argument. Other names match exactly, case included: PNG does not find png.
  if (name.empty()) return nullptr;
  for (const WriterRow& row : Table())
    if (row.export_name == name) return &row;
  return nullptr;
}

const WriterQuestion* FindQuestionByOption(std::string_view option) {
  for (const WriterRow& row : Table())
    for (const WriterQuestion& question : row.questions)
      if (question.option == option || (!question.alias.empty() && question.alias == option))
        return &question;
  return nullptr;
}

RegisteredWriter::RegisteredWriter(WriterRow row)
    : menu_key_(Upcase(row.menu_key)), export_name_(row.export_name) {
  // FindWriterByKey upper-cases the typed key before comparing, so a row stored under 'x' would
  // never be found.
  row.menu_key = menu_key_;
  Table().push_back(std::move(row));
}

RegisteredWriter::~RegisteredWriter() {
  // The row is sought by key and name because its position may have shifted when another
  // registration ended. Every row with this pair goes, so a registered writer needs a pair that no
  // other row has.
  std::erase_if(Table(), [&](const WriterRow& row) {
    return row.menu_key == menu_key_ && row.export_name == export_name_;
  });
}

void StripColon(std::string& text) {
  std::string kept;
  for (const char c : text) {
    // Each colon discards what was gathered so far, so text ending in a colon, such as A:, becomes
    // empty.
    if (c == ':')
      kept.clear();
    else
      kept.push_back(c);
  }
  text = kept;
}

std::string RefusalOfName(std::string_view program_name) {
  // Callers take an empty string as permission to go on, so a refusal must always carry text.
  if (!IsDesignFileName(program_name)) return {};
  return "Not written: " + std::string(program_name) + " is a design file (F saves designs)";
}

}  // namespace velm
