/*
 * Copies a terminal's terminfo description into a plain TerminalCaps value. Three tables pair
 * capability names with fields, and CapsOfCurrentTerminal walks them, asking about whatever
 * description cur_term points at, so setupterm must have succeeded first. CapsOfTerminal loads
 * another description just for that walk and then puts the previous one back. Padding marks are
 * removed both on reading and after filling in parameters.
 */
#include "platform/terminal_caps.h"

#include <curses.h>
#include <term.h>

#include <array>

namespace velm {

namespace {

// Each capability by its terminfo name and the field that holds it.
struct StringCap {
  const char* name;
  std::string TerminalCaps::*field;
};
struct FlagCap {
  const char* name;
  bool TerminalCaps::*field;
};
struct NumberCap {
  const char* name;
  int TerminalCaps::*field;
};

constexpr std::array kStringCaps = {
    StringCap{"clear", &TerminalCaps::clear}, StringCap{"smcup", &TerminalCaps::smcup},
    StringCap{"rmcup", &TerminalCaps::rmcup}, StringCap{"smkx", &TerminalCaps::smkx},
    StringCap{"rmkx", &TerminalCaps::rmkx},   StringCap{"cnorm", &TerminalCaps::cnorm},
    StringCap{"civis", &TerminalCaps::civis}, StringCap{"bel", &TerminalCaps::bel},
    StringCap{"cup", &TerminalCaps::cup},     StringCap{"hpa", &TerminalCaps::hpa},
    StringCap{"vpa", &TerminalCaps::vpa},     StringCap{"home", &TerminalCaps::home},
    StringCap{"cr", &TerminalCaps::cr},       StringCap{"cuf1", &TerminalCaps::cuf1},
    StringCap{"cub1", &TerminalCaps::cub1},   StringCap{"cuu1", &TerminalCaps::cuu1},
    StringCap{"cud1", &TerminalCaps::cud1},   StringCap{"cuf", &TerminalCaps::cuf},
    StringCap{"cub", &TerminalCaps::cub},     StringCap{"cuu", &TerminalCaps::cuu},
    StringCap{"cud", &TerminalCaps::cud},     StringCap{"el", &TerminalCaps::el},
    StringCap{"ech", &TerminalCaps::ech},     StringCap{"sgr0", &TerminalCaps::sgr0},
    StringCap{"bold", &TerminalCaps::bold},   StringCap{"blink", &TerminalCaps::blink},
    StringCap{"rev", &TerminalCaps::rev},     StringCap{"rmul", &TerminalCaps::rmul},
    StringCap{"setaf", &TerminalCaps::setaf}, StringCap{"setab", &TerminalCaps::setab},
    StringCap{"rmam", &TerminalCaps::rmam},   StringCap{"smam", &TerminalCaps::smam},
    StringCap{"Ss", &TerminalCaps::set_shape}, StringCap{"Se", &TerminalCaps::reset_shape},
    StringCap{"BE", &TerminalCaps::paste_on},  StringCap{"BD", &TerminalCaps::paste_off},
};
constexpr std::array kFlagCaps = {
    FlagCap{"am", &TerminalCaps::auto_margins},
    FlagCap{"xenl", &TerminalCaps::eat_newline},
    FlagCap{"bce", &TerminalCaps::back_colour_erase},
};
constexpr std::array kNumberCaps = {
    NumberCap{"colors", &TerminalCaps::colours},
    NumberCap{"cols", &TerminalCaps::width},
    NumberCap{"lines", &TerminalCaps::height},
};

// tiparm returns null on failure, which becomes an empty string here, and otherwise a buffer its
// next call may overwrite, so the text is copied out at once.
std::string Filled(const char* out) { return out ? WithoutPadding(out) : std::string(); }

}  // namespace

std::string WithoutPadding(std::string_view cap) {
  std::string out;
  for (std::size_t i = 0; i < cap.size(); ++i) {
    if (cap[i] == '$' && i + 1 < cap.size() && cap[i + 1] == '<') {
      const std::size_t end = cap.find('>', i);
      if (end != std::string_view::npos) {
        // Jumps to the '>' and the loop's ++i steps past it: in "ab$<5>c", i goes from 2 to 5 and
        // then 6, which leaves "abc".
        i = end;
        continue;
      }
    }
    out.push_back(cap[i]);
  }
  return out;
}

std::string FilledCap(const std::string& cap, long a) {
  return cap.empty() ? std::string() : Filled(tiparm(cap.c_str(), a));
}

std::string FilledCap(const std::string& cap, long a, long b) {
  return cap.empty() ? std::string() : Filled(tiparm(cap.c_str(), a, b));
}

TerminalCaps CapsOfCurrentTerminal() {
  TerminalCaps caps;
  for (const StringCap& cap : kStringCaps) {
    const char* value = tigetstr(cap.name);
    // tigetstr gives null for a capability the terminal lacks and -1 for a name that is no string
    // capability; either way the field stays empty.
    if (value != nullptr && value != reinterpret_cast<char*>(-1))
      caps.*cap.field = WithoutPadding(value);
  }
  // tigetflag gives -1 for a name that is no flag, which a plain non-zero test would take as true.
  for (const FlagCap& cap : kFlagCaps) caps.*cap.field = tigetflag(cap.name) > 0;
  // A missing number is stored as the negative value tigetnum returns.
  for (const NumberCap& cap : kNumberCaps) caps.*cap.field = tigetnum(cap.name);
  return caps;
}

std::optional<TerminalCaps> CapsOfTerminal(const std::string& term) {
  TERMINAL* const before = cur_term;
  // Given a place for the error, setupterm returns a failure instead of printing a message and
  // ending the program.
  int error = 0;
  // No output is given (-1): only the description is wanted, not the size of a terminal.
  if (setupterm(term.c_str(), -1, &error) != OK) {
    set_curterm(before);
    return std::nullopt;
  }
  TERMINAL* const read = cur_term;
  TerminalCaps caps = CapsOfCurrentTerminal();
  // The old description is made current before the other is freed, so cur_term is not left
  // pointing at freed memory.
  set_curterm(before);
  del_curterm(read);
  return caps;
}

}  // namespace velm
