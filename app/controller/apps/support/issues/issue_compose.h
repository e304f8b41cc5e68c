// The rules of the small dialog that asks for a text and, optionally, files
// for an issue action (bulk comment, resolution, withdrawal).
#pragma once

#include <string>
#include <vector>

#include "app/domain/entities/issue.h"

namespace app {

// The text as typed (callers trim it) and the attached files.
struct IssueComposeResult {
  std::string text;
  std::vector<IssueAttachment> attachments;
  bool operator==(const IssueComposeResult&) const = default;
};

// Without `require_content` always; with it, a non-blank text or a file.
bool issue_compose_can_submit(bool require_content, const std::string& text, std::size_t attachments);

// On a portrait phone (shorter side below 600, at least as high as wide)
// the attach and OK buttons are stacked; elsewhere they share a row.
bool issue_compose_stacks_buttons(double width, double height);

}  // namespace app
