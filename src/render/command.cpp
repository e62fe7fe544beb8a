/*
 * Gives Command memberwise copies and moves: a copied Image shares its frame, a copied Text
 * duplicates its string.
 */
#include "render/command.h"

namespace tavnor::render {

Command::Command(const Command&) = default;
Command::Command(Command&&) noexcept = default;
Command& Command::operator=(const Command&) = default;
Command& Command::operator=(Command&&) noexcept = default;
Command::~Command() = default;

}  // namespace tavnor::render
