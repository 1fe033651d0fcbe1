/*
 * Writes a complete C program as one string: the values struct, the tables, fixed helper
 * functions, then a draw function, a read function and main. The design is first reduced to screen
 * runs, teletype lines and placed fields, and whether each list is empty decides which tables and
 * helpers go in. That keeps unused static functions out, which the compile command in the
 * program's own head comment would turn into errors. The pieces meet only by the names inside the
 * text, so a struct, table or function renamed in one string has to be renamed in the others, and
 * each must be written before the code that uses it.
 */
#include "writers/ncurses_writer.h"

#include <string>
#include <vector>

#include "editor/placed_field.h"
#include "writers/screen_runs.h"

namespace velm {

namespace {

// A C string literal of UTF-8 text: printable ASCII as itself (but the quote, the backslash
// and the question mark, which could start a trigraph), every other byte as a three-digit
// octal escape, which no following character can lengthen.
std::string CLiteral(std::string_view text) {
  constexpr char kDigits[] = "01234567";
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\' || c == '?') {
      out += '\\';
      out += c;
    } else if (byte >= 32 && byte < 127) {
      out += c;
    } else {
      // Byte 195 gives \303: 195 >> 6 is 3, the middle three bits are 0 and the low three are 3. A
      // line feed comes this way too, as \012, which the error message in PutMain relies on.
      out += '\\';
      out += kDigits[byte >> 6];
      out += kDigits[(byte >> 3) & 7];
      out += kDigits[byte & 7];
    }
  }
  return out + "\"";
}

std::string Number(int value) { return std::to_string(value); }

// The lines of the program that do not depend on the design, up to the tables.
constexpr std::string_view kIncludes =
    "#include <locale.h>\n"
    "#include <stdio.h>\n"
    "#include <stdlib.h>\n"
    "#include <string.h>\n"
    "#include <curses.h>\n"
    "#include <form.h>\n"
    "\n";

// The table is needed because the PC counts blue as 1 and red as 4, while curses has its own
// order. A 0 in pairs means not made yet, which works because numbering starts at 1. Sixteen by
// eight colours take pairs 1 to 128, hence the test for more than 128. Eight by eight would take 1
// to 64 where a 64-pair terminal ends at 63, so giving light grey on black to pair 0 makes them
// fit. When the pairs run out, the attribute is returned without a colour.
constexpr std::string_view kColourCode = R"(/* The curses colours of the PC's eight. */
static const short curses_colour[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                       COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

/* The curses attribute for a PC attribute (text colour in bits 0-3, background in bits 4-6,
 * blinking in bit 7). A colour pair is made for each pair of colours the first time it is
 * used. Bright text colours are colours 8 to 15 where the terminal has 16 colours and pairs
 * for them all, else A_BOLD on the dim colour; on a terminal of 64 pairs, which the 64 pairs
 * of 8 colours would overrun, light grey on black is the terminal's own pair 0. */
static attr_t colour_attr(int colour)
{
    static short pairs[16][8];
    static short next_pair = 1;
    static int started;
    int fore = colour & 15, back = (colour >> 4) & 7;
    attr_t attr = (colour & 0x80) ? A_BLINK : A_NORMAL;
    int bright = COLORS >= 16 && COLOR_PAIRS > 128;
    if (!started && has_colors()) start_color();
    started = 1;
    if (!bright && fore >= 8) {
        attr |= A_BOLD;
        fore -= 8;
    }
    if (!has_colors() || (!bright && COLOR_PAIRS <= 64 && fore == 7 && back == 0))
        return attr;
    if (pairs[fore][back] == 0) {
        if (next_pair >= COLOR_PAIRS) return attr;
        init_pair(next_pair, fore >= 8 ? curses_colour[fore - 8] + 8 : curses_colour[fore],
                  curses_colour[back]);
        pairs[fore][back] = next_pair++;
    }
    return attr | COLOR_PAIR(pairs[fore][back]);
}

)";

// Bytes of the form 10xxxxxx continue a character, so the two bytes C3 A9 count as one glyph of
// length 2. The closing zero is not of that form and ends the count, but the text must not be
// empty when glyph_length is called. Each glyph is placed at its own column, so an earlier one
// cannot shift those after it.
constexpr std::string_view kGlyphCode = R"(/* The bytes of the UTF-8 character at the front of text. */
static int glyph_length(const char *text)
{
    int length = 1;
    while (((unsigned char)text[length] & 0xC0) == 0x80) ++length;
    return length;
}

/* Writes UTF-8 glyphs from (row, col), counted from 1, a cell each, as far as the window
 * goes. */
static void put_glyphs(WINDOW *win, int row, int col, const char *text)
{
    if (row > getmaxy(win)) return;
    for (; *text != '\0' && col <= getmaxx(win); ++col) {
        int length = glyph_length(text);
        mvwaddnstr(win, row - 1, col - 1, text, length);
        text += length;
    }
}

)";

// Uses colour_attr, glyph_length and put_glyphs, so it has to follow those two strings. The glyph
// buffer starts as zeros and a UTF-8 character takes at most four bytes, so the copy is always
// terminated. The refresh after each letter is what makes it appear before the second wait. With a
// delay of 50 a letter takes 150 ms; the frequency only decides whether the bell sounds.
constexpr std::string_view kTeletypeCode = R"(/* Types a teletype line a letter at a time: the tone (the terminal's bell) and a wait of
 * delay ms before each letter, twice that after it. */
static void type_line(WINDOW *win, const struct teletype_line *line)
{
    const char *text = line->text;
    int col = line->col;
    wattrset(win, colour_attr(line->colour));
    while (*text != '\0') {
        int length = glyph_length(text);
        char glyph[8] = {0};
        memcpy(glyph, text, (size_t)length);
        if (line->frequency > 0) beep();
        napms(line->delay);
        put_glyphs(win, line->row, col++, glyph);
        wrefresh(win);
        napms(2 * line->delay);
        text += length;
    }
}

)";

// keep_decimals reads the field from the screen, since libform's buffer may lag behind the typing
// until it validates. For 3.25 it counts 2 decimals, so validation does not rewrite the number
// with fewer. Reading moves the cursor, so pos_form_cursor puts it back. In the backspace case col
// + length - 2 is the field's last cell counted from 0: column 10 with length 5 covers 9 to 13,
// and 10 + 5 - 2 is 13. Enter on the last field asks for validation, which is the request that can
// end the form.
constexpr std::string_view kFieldCode = R"(/* The text libform keeps for a field, without the blanks it is padded with (and, for a
 * number, those before it), cut to size - 1 bytes. */
static void field_text(FIELD *field, char *out, size_t size, int keep_leading)
{
    const char *text = field_buffer(field, 0);
    size_t length = text != NULL ? strlen(text) : 0;
    while (!keep_leading && length > 0 && *text == ' ') {
        ++text;
        --length;
    }
    while (length > 0 && text[length - 1] == ' ') --length;
    if (length >= size) length = size - 1;
    if (length > 0) memcpy(out, text, length);
    out[length] = '\0';
}

/* TYPE_NUMERIC writes a number that passes back with as many decimals as it is told: the
 * current Real field is told as many as its text shows, so what was typed stays. */
static void keep_decimals(FORM *form)
{
    FIELD *field = current_field(form);
    const struct field_place *place = &field_places[field_index(field)];
    char text[82] = {0};
    const char *point;
    int digits = 0;
    if (place->kind != REAL_FIELD) return;
    mvwinnstr(stdscr, place->row - 1, place->col - 1, text, place->length);
    point = strchr(text, '.');
    while (point != NULL && point[1 + digits] >= '0' && point[1 + digits] <= '9') ++digits;
    set_field_type(field, TYPE_NUMERIC, digits, 0.0, 0.0);
    pos_form_cursor(form);
}

/* The form request for a key; -1 for a key the form does not take. */
static int field_request(FORM *form, int key, int field_count)
{
    switch (key) {
    case '\t':
    case KEY_DOWN:
        return REQ_NEXT_FIELD;
    case KEY_BTAB:
    case KEY_UP:
        return REQ_PREV_FIELD;
    case KEY_LEFT:
        return REQ_PREV_CHAR;
    case KEY_RIGHT:
        return REQ_NEXT_CHAR;
    case KEY_HOME:
        return REQ_BEG_FIELD;
    case KEY_END:
        return REQ_END_FIELD;
    case KEY_BACKSPACE:
    case 127:
    case 8: {
        /* In a full field the cursor stays on the last letter typed: that one goes. */
        const struct field_place *place = &field_places[field_index(current_field(form))];
        pos_form_cursor(form);
        if (getcurx(stdscr) == place->col + place->length - 2 && (winch(stdscr) & A_CHARTEXT) != ' ')
            return REQ_DEL_CHAR;
        return REQ_DEL_PREV;
    }
    case KEY_DC:
        return REQ_DEL_CHAR;
    case '\n':
    case '\r':
    case KEY_ENTER:
        return field_index(current_field(form)) == field_count - 1 ? REQ_VALIDATION
                                                                   : REQ_NEXT_FIELD;
    default:
        return key >= 32 && key < 127 ? key : -1;
    }
}

)";

// The program's name in the spellings the written C needs. The id is pasted after draw_ and read_,
// and the other two are made from it in BuildNcursesProgram.
struct Names {
  std::string id;      // demo
  std::string upper;   // DEMO, for the macro
  std::string fields;  // struct demo_fields
};

// Called only when there are runs; the draw loop takes its count from the size of this table. The
// colour is the whole PC attribute in one byte, blink bit included, as colour_attr expects it.
void PutScreenTable(std::string& out, const std::vector<ScreenRun>& runs) {
  out += "/* The screen: runs of cells in one PC attribute, row and column counted from 1. */\n";
  out += "struct screen_run {\n    short row, col;\n    unsigned char colour;\n    const char *text;\n};\n\n";
  out += "static const struct screen_run screen_runs[] = {\n";
  for (const ScreenRun& run : runs)
    out += "    {" + Number(run.row) + ", " + Number(run.col) + ", " + AttributeLiteral(run.attribute) + ", " +
           CLiteral(run.glyphs) + "},\n";
  out += "};\n\n";
}

// The values in each entry have to stay in the order of the struct's members, because they are
// matched by position. The numbers go into shorts, so they have to fit one.
void PutTeletypeTable(std::string& out, const std::vector<TeletypeRun>& lines) {
  out += "/* The teletype lines, typed out after the screen is drawn. */\n";
  out += "struct teletype_line {\n    short row, col, frequency, delay;\n    unsigned char colour;\n"
         "    const char *text;\n};\n\n";
  out += "static const struct teletype_line teletype_lines[] = {\n";
  for (const TeletypeRun& line : lines)
    out += "    {" + Number(line.row) + ", " + Number(line.col) + ", " + Number(line.frequency) +
           ", " + Number(line.delay_ms) + ", " + AttributeLiteral(line.attribute) + ", " + CLiteral(line.glyphs) +
           "},\n";
  out += "};\n\n";
}

// The C constant of a field's type: INTEGER_FIELD, REAL_FIELD, STRING_FIELD.
std::string KindName(FieldType type) {
  std::string name(FieldTypeName(type));
  // Right for lower-case ASCII letters only, so FieldTypeName must give nothing else. The result
  // has to be one of the enum names that PutFieldTable writes.
  for (char& c : name) c = static_cast<char>(c - 'a' + 'A');
  return name + "_FIELD";
}

void PutFieldTable(std::string& out, const Design& design, const std::vector<PlacedField>& fields) {
  out += "/* The input fields: kind, row and column counted from 1, length, PC attribute. */\n";
  out += "enum { STRING_FIELD, INTEGER_FIELD, REAL_FIELD };\n\n";
  out += "struct field_place {\n    int kind, row, col, length, colour;\n};\n\n";
  out += "static const struct field_place field_places[] = {\n";
  // The table keeps the order of the list, and the program depends on it: entry i describes
  // fields[i] of the form, and the key handling looks entries up by field_index. The colour is
  // that of the field's first cell.
  for (const PlacedField& field : fields)
    out += "    {" + KindName(field.type) + ", " + Number(field.row) + ", " +
           Number(field.col) + ", " + Number(field.length) + ", " +
           AttributeLiteral(DesignCellAttribute(design, field.col, field.row)) +
           "},\n";
  out += "};\n\n";
}

void PutDraw(std::string& out, const Names& names, bool has_runs, bool has_teletype) {
  out += "/* Draws the screen into win and types its teletype lines. */\n";
  out += "void draw_" + names.id + "(WINDOW *win)\n{\n";
  // Declared only when a loop uses it, since an unused variable would stop the build under the
  // flags in the head comment.
  if (has_runs || has_teletype) out += "    size_t i;\n";
  if (has_runs)
    out += "    for (i = 0; i < sizeof screen_runs / sizeof screen_runs[0]; ++i) {\n"
           "        wattrset(win, colour_attr(screen_runs[i].colour));\n"
           "        put_glyphs(win, screen_runs[i].row, screen_runs[i].col, screen_runs[i].text);\n"
           "    }\n";
  // Shows the finished screen before the first teletype letter is typed over it.
  out += "    wrefresh(win);\n";
  if (has_teletype)
    out += "    for (i = 0; i < sizeof teletype_lines / sizeof teletype_lines[0]; ++i)\n"
           "        type_line(win, &teletype_lines[i]);\n";
  // Leaves the window in the plain attribute, so what is written to it later does not take the
  // last run's colour.
  out += "    wattrset(win, A_NORMAL);\n}\n\n";
}

void PutRead(std::string& out, const Names& names, const std::vector<PlacedField>& fields) {
  out += "/* Reads the input fields with a form on stdscr into values: Tab or Down goes to the next\n"
         " * field, Up or Shift-Tab to the one before, Enter to the next or, on the last field, ends\n"
         " * the form (once its number passes). The screen stays as the form left it. Returns 0, or\n"
         " * -1 when the form cannot be shown (a terminal too small for it).";
  // The C comment begun above is still open here; both branches finish its text and have to close
  // it.
  if (fields.empty()) {
    out += " The screen has no\n * input fields: this waits for a key. */\n";
    out += "int read_" + names.id + "(struct " + names.fields + " *values)\n{\n";
    // The cast marks the parameter as used, which -Wextra would otherwise report.
    out += "    (void)values;\n    getch();\n    return 0;\n}\n\n";
    return;
  }
  out += " */\n";
  const std::string count = Number(static_cast<int>(fields.size()));
  out += "int read_" + names.id + "(struct " + names.fields + " *values)\n{\n";
  // One slot more than there are fields, because new_form reads the array up to a NULL. If making
  // field 3 fails, fields 2, 1 and 0 are freed before the function returns -1.
  out += "    FIELD *fields[" + count + " + 1];\n";
  // Table positions count from 1 and new_field from 0, hence the - 1. With O_AUTOSKIP off a full
  // field does not jump to the next, and with O_BLANK off typing at its start does not erase it.
  // The saved screen is copied back after post_form, and the buffers are emptied after that.
  // keep_decimals has to run before form_driver for each request that validates the field. The
  // loop ends only when the validation asked for on the last field succeeds, so a bad number beeps
  // and keeps the form open.
  out += R"(    FORM *form;
    WINDOW *shown;
    char text[82];
    int i, done = 0;
    for (i = 0; i < )" + count + R"(; ++i) {
        const struct field_place *place = &field_places[i];
        fields[i] = new_field(1, place->length, place->row - 1, place->col - 1, 0, 0);
        if (fields[i] == NULL) {
            while (i > 0) free_field(fields[--i]);
            return -1;
        }
        set_field_back(fields[i], colour_attr(place->colour) | A_UNDERLINE);
        set_field_fore(fields[i], colour_attr(place->colour) | A_UNDERLINE);
        field_opts_off(fields[i], O_AUTOSKIP | O_BLANK);
        if (place->kind == INTEGER_FIELD)
            set_field_type(fields[i], TYPE_INTEGER, 0, -32768L, 32767L);
        else if (place->kind == REAL_FIELD)
            set_field_type(fields[i], TYPE_NUMERIC, 0, 0.0, 0.0);
    }
    fields[)" + count + R"(] = NULL;
    /* Posting a form clears its window: the screen is put back round the fields. */
    shown = dupwin(stdscr);
    form = new_form(fields);
    if (shown == NULL || form == NULL || post_form(form) != E_OK) {
        if (shown != NULL) delwin(shown);
        if (form != NULL) free_form(form);
        for (i = 0; i < )" + count + R"(; ++i) free_field(fields[i]);
        return -1;
    }
    copywin(shown, stdscr, 0, 0, 0, 0, getmaxy(shown) - 1, getmaxx(shown) - 1, FALSE);
    delwin(shown);
    for (i = 0; i < )" + count + R"(; ++i) set_field_buffer(fields[i], 0, "");
    pos_form_cursor(form);
    keypad(stdscr, TRUE);
    noecho();
    cbreak();
    curs_set(1);
    while (!done) {
        int request = field_request(form, getch(), )" + count + R"();
        int result;
        if (request < 0) continue;
        if (request == REQ_NEXT_FIELD || request == REQ_PREV_FIELD || request == REQ_VALIDATION)
            keep_decimals(form);
        result = form_driver(form, request);
        if (result == E_INVALID_FIELD || result == E_REQUEST_DENIED) beep();
        done = request == REQ_VALIDATION && result == E_OK;
    }
)";
  // Writes one copying step for each field, placed after the loop and before the form is taken
  // down, while the field buffers still exist.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string at = "fields[" + Number(static_cast<int>(i)) + "]";
    const std::string member = "values->" + fields[i].identifier;
    switch (fields[i].type) {
      case FieldType::String:
        // The member is a char array, so sizeof gives its real size: a field of length 5 has 6
        // bytes and keeps up to 5 of text. The last argument keeps leading blanks, which belong to
        // a string.
        out += "    field_text(" + at + ", " + member + ", sizeof " + member + ", 1);\n";
        break;
      case FieldType::Integer:
        out += "    field_text(" + at + ", text, sizeof text, 0);\n";
        // An empty field gives 0. The form's limits of -32768 to 32767 mean the cast to int loses
        // nothing.
        out += "    " + member + " = (int)strtol(text, NULL, 10);\n";
        break;
      case FieldType::Real:
        out += "    field_text(" + at + ", text, sizeof text, 0);\n";
        // strtod follows the locale's decimal sign; under one with a comma, 2.5 would be read as
        // 2. That is why main sets LC_NUMERIC back to "C".
        out += "    " + member + " = strtod(text, NULL);\n";
        break;
    }
  }
  // Taking the form down clears its window just as posting did, so the screen is saved and copied
  // back again. The form goes before its fields, because libform refuses to free a field that is
  // still connected to a form.
  out += R"(    shown = dupwin(stdscr);
    unpost_form(form);
    if (shown != NULL) {
        copywin(shown, stdscr, 0, 0, 0, 0, getmaxy(shown) - 1, getmaxx(shown) - 1, FALSE);
        delwin(shown);
    }
    free_form(form);
    for (i = 0; i < )" + count + R"(; ++i) free_field(fields[i]);
    return 0;
}

)";
}

void PutMain(std::string& out, const Names& names, const std::vector<PlacedField>& fields) {
  // Everything up to the closing #endif drops out when the macro is defined, so the draw and read
  // functions can be linked into a program with its own main.
  out += "#ifndef " + names.upper + "_NO_MAIN\n";
  out += "/* Draws the screen, reads the fields and, once the screen is closed, prints each as\n"
         " * name=value, one a line. Numbers are read and written with a decimal point. */\n";
  out += "int main(void)\n{\n";
  out += "    struct " + names.fields + " values;\n    int status;\n";
  // The locale has to be set before initscr, or ncurses would not treat the glyphs as UTF-8. Only
  // then is the number format put back to "C", as the first call sets every category. The memset
  // makes each string empty and each number 0 before anything is read.
  out += R"(    memset(&values, 0, sizeof values);
    setlocale(LC_ALL, "");
    setlocale(LC_NUMERIC, "C");
    initscr();
    cbreak();
    noecho();
    keypad(stdscr, TRUE);
)";
  out += "    draw_" + names.id + "(stdscr);\n";
  out += "    status = read_" + names.id + "(&values);\n";
  // Ends curses before anything is printed, so the error message and the values go to the normal
  // terminal screen.
  out += "    endwin();\n";
  out += "    if (status != 0) {\n";
  out += "        fputs(" + CLiteral(names.id + ": the terminal is too small for the input fields\n") +
         ", stderr);\n";
  out += "        return 1;\n    }\n";
  for (const PlacedField& field : fields) {
    const std::string& id = field.identifier;
    switch (field.type) {
      case FieldType::String:
        // The identifier goes straight into the format string, which works because an identifier
        // holds no percent sign, quote or backslash.
        out += "    printf(\"" + id + "=%s\\n\", values." + id + ");\n";
        break;
      case FieldType::Integer:
        out += "    printf(\"" + id + "=%d\\n\", values." + id + ");\n";
        break;
      case FieldType::Real:
        // Fifteen digits give back a typed 0.1 as 0.1; seventeen would show 0.10000000000000001.
        out += "    printf(\"" + id + "=%.15g\\n\", values." + id + ");\n";
        break;
    }
  }
  out += "    return 0;\n}\n#endif\n";
}

}  // namespace

std::string BuildNcursesProgram(const Design& design, std::string_view program_name) {
  Names names;
  names.id = CursesProgramIdentifier(program_name);
  // Only a to z change; other characters stay as they are, so demo_2 becomes DEMO_2.
  for (const char c : names.id)
    names.upper.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  names.fields = names.id + "_fields";
  const std::string file = std::string(program_name) + ".c";
  const std::vector<ScreenRun> runs = DesignRuns(design);
  const std::vector<TeletypeRun> teletype = DesignTeletypeRuns(design);
  const std::vector<PlacedField> fields = DesignFields(design);

  std::string out;
  out += "/* " + std::string(program_name) + ": a screen for ncursesw, written by VELM SCREEN.\n";
  out += " *\n *   cc -std=c99 -Wall -Wextra -Werror " + file + " -lformw -lncursesw\n *\n";
  out += " * draw_" + names.id + "(win) draws the screen and types its teletype lines; read_" +
         names.id + "(&values)\n * reads its input fields with a form. Built with -D" + names.upper +
         "_NO_MAIN the file has no\n * main, for a program of your own. */\n";
  out += kIncludes;
  out += "/* The input fields' values: a String field's text, an Integer's or a Real's number. */\n";
  out += "struct " + names.fields + " {\n";
  for (const PlacedField& field : fields) {
    switch (field.type) {
      case FieldType::String:
        // One byte more than the field's length, for the closing zero that field_text writes.
        out += "    char " + field.identifier + "[" + Number(field.length + 1) + "];\n";
        break;
      case FieldType::Integer:
        out += "    int " + field.identifier + ";\n";
        break;
      case FieldType::Real:
        out += "    double " + field.identifier + ";\n";
        break;
    }
  }
  // Standard C does not allow a struct without members, and main and the read function name this
  // type even when there are no fields.
  if (fields.empty()) out += "    char none; /* the screen has no input fields */\n";
  out += "};\n\n";
  // Declared ahead of the tables so that the two functions a caller needs can be seen near the top
  // of the file.
  out += "void draw_" + names.id + "(WINDOW *win);\n";
  out += "int read_" + names.id + "(struct " + names.fields + " *values);\n\n";
  // The tables come before the helpers because the helpers use their types, and the field code
  // uses field_places itself.
  if (!runs.empty()) PutScreenTable(out, runs);
  if (!teletype.empty()) PutTeletypeTable(out, teletype);
  if (!fields.empty()) PutFieldTable(out, design, fields);
  // Needed by all three kinds of content: runs and teletype lines set their attribute through it,
  // and so do the form's fields.
  if (!runs.empty() || !teletype.empty() || !fields.empty()) out += kColourCode;
  // Fields alone do not need the glyph code, since libform draws them.
  if (!runs.empty() || !teletype.empty()) out += kGlyphCode;
  if (!teletype.empty()) out += kTeletypeCode;
  if (!fields.empty()) out += kFieldCode;
  // These flags have to match the conditions above, or the draw function would name a table or a
  // helper that was not written.
  PutDraw(out, names, !runs.empty(), !teletype.empty());
  PutRead(out, names, fields);
  PutMain(out, names, fields);
  return out;
}

}  // namespace velm
