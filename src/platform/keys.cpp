/*
 * Keeps one fixed table that pairs key names with keys, and serves it in two ways: KeyNames shows
 * the whole table, KeyByName finds a single entry.
 */
#include "platform/keys.h"

#include <array>

namespace velm {

namespace {

// Names must stay unique, as a lookup stops at the first match. LBrace is here because a bare {
// opens a name in a key script.
constexpr std::array kNames = {
    NamedKey{"Enter", Key::Character(keys::kEnter)},
    NamedKey{"Esc", Key::Character(keys::kEsc)},
    NamedKey{"Tab", Key::Character(keys::kTab)},
    NamedKey{"BS", Key::Character(keys::kBackspace)},
    NamedKey{"Space", Key::Character(keys::kSpace)},
    NamedKey{"LBrace", Key::Character('{')},
    NamedKey{"Up", Key::Extended(scan::kUp)},
    NamedKey{"Down", Key::Extended(scan::kDown)},
    NamedKey{"Left", Key::Extended(scan::kLeft)},
    NamedKey{"Right", Key::Extended(scan::kRight)},
    NamedKey{"Home", Key::Extended(scan::kHome)},
    NamedKey{"End", Key::Extended(scan::kEnd)},
    NamedKey{"PgUp", Key::Extended(scan::kPgUp)},
    NamedKey{"PgDn", Key::Extended(scan::kPgDn)},
    NamedKey{"Ins", Key::Extended(scan::kIns)},
    NamedKey{"Del", Key::Extended(scan::kDel)},
    NamedKey{"F1", FunctionKey(1)},
    NamedKey{"F2", FunctionKey(2)},
    NamedKey{"F3", FunctionKey(3)},
    NamedKey{"F4", FunctionKey(4)},
    NamedKey{"F5", FunctionKey(5)},
    NamedKey{"F6", FunctionKey(6)},
    NamedKey{"F7", FunctionKey(7)},
    NamedKey{"F8", FunctionKey(8)},
    NamedKey{"F9", FunctionKey(9)},
    NamedKey{"F10", FunctionKey(10)},
    NamedKey{"F11", FunctionKey(11)},
    NamedKey{"F12", FunctionKey(12)},
};

}  // namespace

// The span views the static table, so it stays valid for the whole run and nothing is copied.
std::span<const NamedKey> KeyNames() { return kNames; }

std::optional<Key> KeyByName(std::string_view name) {
  // Names match exactly, capitals included: "enter" finds nothing.
  for (const NamedKey& named : kNames)
    if (named.name == name) return named.key;
  return std::nullopt;
}

}  // namespace velm
