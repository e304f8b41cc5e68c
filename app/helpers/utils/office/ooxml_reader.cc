/*
 * Extracts cell tables from XLSX packages and paragraph text from DOCX packages by scanning the
 * XML text directly, without building a tree. For a workbook, the sheet list and the relationships
 * give the worksheet part names, prepare loads those parts, and read_sheet walks their rows and
 * cells, resolving shared strings as cells refer to them. One inflate budget covers the package
 * and one text budget covers all sheets of the workbook. The scanners hand out views into the XML,
 * so that text must outlive their results.
 */
#include "app/helpers/utils/office/ooxml_reader.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <unordered_map>

#include "app/helpers/utils/office/text_codec.h"
#include "app/helpers/utils/office/xml_scan.h"
#include "app/helpers/utils/office/zip_members.h"

namespace app::office {
namespace {

constexpr std::string_view kSharedStrings = "xl/sharedstrings.xml";
constexpr std::string_view kWorkbook = "xl/workbook.xml";
constexpr std::string_view kWorkbookRels = "xl/_rels/workbook.xml.rels";
constexpr std::string_view kDocument = "word/document.xml";
// Charged for each sheet along with its name, so even a long list of empty sheets uses up the text
// budget in the end.
constexpr std::size_t kSheetOverhead = 64;
constexpr int kMaxParagraphs = 200;

// The shared-string table, resolved on demand: only the strings that the
// first 200 rows use are ever built, however large the table.
class SharedStrings {
 public:
  explicit SharedStrings(const std::string* xml) {
    // Spans are stored as 32-bit offsets, so a larger table is left unread; size() is then 0 and
    // cells show their raw index instead.
    if (!xml || xml->size() > std::numeric_limits<std::uint32_t>::max()) return;
    xml_ = *xml;
    ElementScanner items(xml_, {"<si", "</si>", NameEnd::kWordBoundary, false});
    while (auto item = items.next()) {
      spans_.push_back({static_cast<std::uint32_t>(item->whole.data() - xml_.data()),
                        static_cast<std::uint32_t>(item->whole.size())});
    }
  }
  std::size_t size() const { return spans_.size(); }
  // The caller keeps index below size(). The returned reference stays valid while further strings
  // are built, because unordered_map does not move its elements when it grows.
  const std::string& at(std::size_t index) {
    auto it = built_.find(index);
    if (it == built_.end()) {
      const auto [offset, length] = spans_[index];
      it = built_.emplace(index, text_runs(xml_.substr(offset, length), "<t", "</t>")).first;
    }
    return it->second;
  }

 private:
  std::string_view xml_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spans_;
  std::unordered_map<std::size_t, std::string> built_;
};

// First occurrence of a fixed text at or after a position, for positions
// asked in rising order: each part of the text is searched once, so scans
// over markup without the closers they look for stay linear.
class ForwardFinder {
 public:
  ForwardFinder(std::string_view text, std::string_view needle) : text_(text), needle_(needle) {}
  // The position, or npos.
  std::size_t find(std::size_t pos) {
    // With ">" at 10 and 30, asking from 5 and then 8 searches once and gives 10; asking from 11
    // searches again and gives 30. A miss is final, since a later start cannot find more. Asking
    // for an earlier position than before could skip a hit.
    if (!known_ || (found_ != std::string_view::npos && found_ < pos)) {
      found_ = text_.find(needle_, pos);
      known_ = true;
    }
    return found_;
  }
  // The position, or the text's length.
  std::size_t at(std::size_t pos) {
    const std::size_t p = find(pos);
    return p == std::string_view::npos ? text_.size() : p;
  }

 private:
  std::string_view text_;
  std::string_view needle_;
  std::size_t found_ = 0;
  bool known_ = false;
};

// Starts of `name_eq` (such as `Target="`) followed by a non-empty value and
// its closing quote, in rising order.
std::vector<std::uint32_t> quoted_value_starts(std::string_view text, std::string_view name_eq) {
  std::vector<std::uint32_t> out;
  const std::size_t last_quote = text.rfind('"');
  if (last_quote == std::string_view::npos) return out;
  for (std::size_t p = text.find(name_eq); p != std::string_view::npos; p = text.find(name_eq, p + 1)) {
    const std::size_t v = p + name_eq.size();
    // A quote anywhere past v proves that the value is closed, which saves a search for each hit.
    // The 32-bit cast relies on the callers refusing larger texts.
    if (v < text.size() && text[v] != '"' && last_quote > v) out.push_back(static_cast<std::uint32_t>(p));
  }
  return out;
}

// The largest element of a rising list within [lo, hi).
template <typename T, typename Key>
const T* last_within(const std::vector<T>& list, std::size_t lo, std::size_t hi, Key key) {
  // Finds the first element not below hi and steps back one; if that one is below lo, so are all
  // before it. For 5, 20, 40 the range [10, 30) gives 20 and [25, 40) gives nothing.
  auto it = std::partition_point(list.begin(), list.end(), [&](const T& v) { return key(v) < hi; });
  if (it == list.begin()) return nullptr;
  --it;
  return key(*it) >= lo ? &*it : nullptr;
}

std::string_view quoted_at(std::string_view text, std::size_t value_start) {
  // Callers pass only values known to have a closing quote; without one the view would run to the
  // end of the text.
  const std::size_t end = text.find('"', value_start);
  return text.substr(value_start, end - value_start);
}

// Relationships `Id="([^"]+)"[^>]*Target="([^"]+)"`: id -> target, with the
// greedy middle taking the last target before the tag's ">".
std::map<std::string, std::string, std::less<>> relationship_targets(std::string_view rels) {
  std::map<std::string, std::string, std::less<>> out;
  if (rels.size() > std::numeric_limits<std::uint32_t>::max()) return out;
  constexpr std::string_view kId = "Id=\"", kTarget = "Target=\"";
  const auto targets = quoted_value_starts(rels, kTarget);
  ForwardFinder gt(rels, ">");
  std::size_t pos = 0;
  for (;;) {
    const std::size_t at = rels.find(kId, pos);
    if (at == std::string_view::npos) break;
    const std::size_t v = at + kId.size();
    const std::size_t q = rels.find('"', v);
    if (q == std::string_view::npos) break;
    // An empty id matches nothing, as the pattern asks for at least one character, so the search
    // resumes just behind this hit.
    if (q == v) {
      pos = at + 1;
      continue;
    }
    // The window reaches from the id's closing quote to the tag's end, so a target from a
    // following relationship is not picked up. The positions asked of gt never fall, as
    // ForwardFinder requires.
    const auto* t = last_within(targets, q + 1, gt.at(q + 1), [](std::uint32_t p) { return std::size_t{p}; });
    if (!t) {
      pos = at + 1;
      continue;
    }
    const std::string_view target = quoted_at(rels, *t + kTarget.size());
    std::string mapped(target);
    // Both "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" become
    // "xl/worksheets/sheet1.xml", the path from the package root.
    if (mapped.starts_with('/')) mapped.erase(0, 1);
    if (!mapped.starts_with("xl/")) mapped.insert(0, "xl/");
    // When an id occurs twice, the later target wins.
    out.insert_or_assign(std::string(rels.substr(v, q - v)), std::move(mapped));
    // Resumes behind the target's closing quote, so text inside the value is not scanned for ids.
    pos = static_cast<std::size_t>(target.data() - rels.data()) + target.size() + 1;
  }
  return out;
}

// Sheet tags `<sheet\b[^>]*name="([^"]*)"[^>]*r:id="([^"]+)"`, as
// (raw name, relationship id) pairs in document order.
std::vector<std::pair<std::string_view, std::string_view>> sheet_tags(std::string_view wb) {
  std::vector<std::pair<std::string_view, std::string_view>> out;
  if (wb.size() > std::numeric_limits<std::uint32_t>::max()) return out;
  constexpr std::string_view kName = "name=\"", kRid = "r:id=\"", kSheet = "<sheet";
  const auto rids = quoted_value_starts(wb, kRid);

  // Whether a name attribute can be followed by a relationship id depends on
  // its own position only, so each one is settled once.
  struct NameHit {
    std::uint32_t name;
    std::uint32_t rid;
  };
  std::vector<NameHit> names;
  ForwardFinder gt_names(wb, ">");
  for (std::size_t n = wb.find(kName); n != std::string_view::npos; n = wb.find(kName, n + 1)) {
    const std::size_t q = wb.find('"', n + kName.size());
    if (q == std::string_view::npos) break;
    const auto* r =
        last_within(rids, q + 1, gt_names.at(q + 1), [](std::uint32_t p) { return std::size_t{p}; });
    // Only names with a relationship id after them in the same tag are kept, which leaves the list
    // in rising order for last_within.
    if (r) names.push_back({static_cast<std::uint32_t>(n), *r});
  }

  // A second finder is needed because gt_names has already moved through the text and finders only
  // go forward.
  ForwardFinder gt_tags(wb, ">");
  std::size_t pos = 0;
  for (;;) {
    const std::size_t at = wb.find(kSheet, pos);
    if (at == std::string_view::npos) break;
    const std::size_t a = at + kSheet.size();
    // Keeps the enclosing "<sheets" tag from being taken for a sheet.
    if (!name_ends_at(wb, a, NameEnd::kWordBoundary)) {
      pos = at + 1;
      continue;
    }
    // The last usable name before the tag's end is taken, as the greedy pattern would. The tag
    // <sheet name="A" sheetId="1" r:id="rId1"/> yields "A" with "rId1".
    const auto* hit =
        last_within(names, a, gt_tags.at(a), [](const NameHit& h) { return std::size_t{h.name}; });
    if (!hit) {
      pos = at + 1;
      continue;
    }
    const std::string_view rid = quoted_at(wb, hit->rid + kRid.size());
    out.emplace_back(quoted_at(wb, hit->name + kName.size()), rid);
    pos = static_cast<std::size_t>(rid.data() - wb.data()) + rid.size() + 1;
  }
  return out;
}

struct CellMatch {
  std::string_view attrs;
  std::optional<std::string_view> value;        // <v>...</v>
  std::optional<std::string_view> inline_text;  // <is><t>...</t>
};

// Cells of one row,
// `<c\b([^>]*)>(?:[\s\S]*?<v>([\s\S]*?)</v>|<is>\s*<t[^>]*>([\s\S]*?)</t>)?`,
// with a cell's value looked for only inside that cell (up to its "</c>").
class CellScanner {
 public:
  explicit CellScanner(std::string_view row)
      : row_(row),
        gt_(row, ">"),
        cell_end_(row, "</c>"),
        value_(row, "<v>"),
        value_end_(row, "</v>"),
        text_end_(row, "</t>") {}

  std::optional<CellMatch> next() {
    for (;;) {
      const std::size_t start = row_.find("<c", pos_);
      if (start == std::string_view::npos) return std::nullopt;
      const std::size_t name_end = start + 2;
      if (!name_ends_at(row_, name_end, NameEnd::kWordBoundary)) {
        pos_ = start + 1;
        continue;
      }
      const std::size_t gt = gt_.find(name_end);
      if (gt == std::string_view::npos) return std::nullopt;
      CellMatch m;
      pos_ = gt + 1;
      // A self-closed cell has no content. Without this case the search below would run up to the
      // next "</c>" and give this cell its neighbour's value.
      if (gt > name_end && row_[gt - 1] == '/') {
        m.attrs = row_.substr(name_end, gt - 1 - name_end);
        return m;
      }
      m.attrs = row_.substr(name_end, gt - name_end);
      const std::size_t body = gt + 1;
      // A cell that is never closed reaches to the end of the row text.
      const std::size_t end = cell_end_.at(body);
      // at() gives the row's length when no "<v>" is left, so this one comparison rejects a
      // missing value as well as one that belongs to a later cell.
      if (const std::size_t v = value_.at(body); v + 3 <= end) {
        if (const std::size_t ve = value_end_.at(v + 3); ve + 4 <= end) {
          m.value = row_.substr(v + 3, ve - v - 3);
          pos_ = ve + 4;
          return m;
        }
      }
      if (row_.substr(body, end - body).starts_with("<is>")) {
        // q probes one code point ahead, and p follows only when that was white space, so p ends
        // on the first other character.
        std::size_t p = body + 4;
        while (p < end) {
          std::size_t q = p;
          if (!office_text::is_pattern_space(office_text::next_code_point(row_, q))) break;
          p = q;
        }
        if (row_.substr(p, end - p).starts_with("<t")) {
          const std::size_t tgt = gt_.at(p + 2);
          // If the tag's ">" lies outside the cell, te becomes end and the next test fails,
          // leaving the cell without inline text.
          const std::size_t te = tgt < end ? text_end_.at(tgt + 1) : end;
          if (te + 4 <= end) {
            m.inline_text = row_.substr(tgt + 1, te - tgt - 1);
            pos_ = te + 4;
          }
        }
      }
      // With no value found, pos_ still stands right behind the opening tag and scanning goes on
      // from there.
      return m;
    }
  }

 private:
  std::string_view row_;
  std::size_t pos_ = 0;
  ForwardFinder gt_, cell_end_, value_, value_end_, text_end_;
};

std::string cell_text(const CellMatch& cell, SharedStrings& shared) {
  const auto type = attribute_value(cell.attrs, "t=\"");
  // Inline strings take their text from the <is> part only; a <v> value is ignored for them.
  if (type == "inlineStr") return unescape_xml(cell.inline_text.value_or(""));
  std::string value = unescape_xml(cell.value.value_or(""));
  if (type == "s") {
    // An index that is no integer or lies outside the table falls through, and the cell shows the
    // raw value.
    const auto index = parse_integer(value);
    if (index && *index >= 0 && static_cast<std::uint64_t>(*index) < shared.size())
      return shared.at(static_cast<std::size_t>(*index));
  } else if (type == "b") {
    // Only the exact text "1" is TRUE; an absent value reads as FALSE.
    return value == "1" ? "TRUE" : "FALSE";
  }
  return value;
}

OfficeSheetPreview read_sheet(std::string_view xml, SharedStrings& shared, TextBudget& budget) {
  OfficeSheetPreview sheet;
  SheetCells cells(budget);
  ElementScanner rows(xml, {"<row", "</row>", NameEnd::kWordBoundary, true});
  while (auto row = rows.next()) {
    std::optional<std::int64_t> number;
    // A row without a readable number is placed by the count of rows stored so far: after three
    // stored rows it becomes row 4.
    if (const auto r = attribute_value(row->attrs, "r=\"")) number = parse_integer(*r);
    const std::int64_t row_number = number ? std::max<std::int64_t>(*number, std::int64_t{-1} << 62)
                                           : static_cast<std::int64_t>(cells.row_count()) + 1;
    // The first row numbered past 200 ends the sheet, so rows after it are not read whatever their
    // numbers.
    if (row_number > kMaxRows) {
      sheet.truncated = true;
      break;
    }
    // Rows numbered below 1 are never shown; dropping them before their
    // cells are read keeps a sheet of such rows from growing without bound.
    if (row_number < 1) continue;
    RowCells row_cells;
    CellScanner scan(row->content);
    while (auto cell = scan.next()) {
      const auto ref = attribute_value(cell->attrs, "r=\"");
      // "C7" gives column 2; a cell without a reference takes the count of columns filled so far
      // in this row.
      const std::int64_t column = ref ? xlsx_column_index(*ref) : static_cast<std::int64_t>(row_cells.size());
      // Columns A to AD are indexes 0 to 29; a cell from AE on is dropped and marks the sheet as
      // truncated.
      if (column >= kMaxColumns) {
        sheet.truncated = true;
        continue;
      }
      std::string text = cell_text(*cell, shared);
      // Only the text that does not fit is left out; a shorter one later in the row can still be
      // taken.
      if (!budget.take(text.size())) {
        sheet.truncated = true;
        continue;
      }
      auto& slot = row_cells[column];
      // A column given twice keeps its last text, and the bytes of the earlier one return to the
      // budget.
      budget.give_back(slot.size());
      slot = std::move(text);
    }
    // Row numbers start at 1 and store indexes at 0. The texts were charged above, as replace_row
    // expects.
    if (!row_cells.empty()) cells.replace_row(row_number - 1, std::move(row_cells));
  }
  sheet.rows = cells.take_matrix();
  return sheet;
}

// Adds up the same parts that a freshly read sheet is charged for: overhead, name and cell texts.
std::size_t preview_bytes(const OfficeSheetPreview& sheet) {
  std::size_t n = kSheetOverhead + sheet.name.size();
  for (const auto& row : sheet.rows)
    for (const auto& cell : row) n += cell.size();
  return n;
}

}  // namespace

std::optional<std::int64_t> parse_integer(std::string_view text) {
  if (text.empty()) return std::nullopt;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // Nineteen digits always fit an unsigned 64-bit value, so from_chars cannot overflow here.
  // Leading zeros count towards the limit.
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  if (negative) {
    // The magnitude 2^63 is allowed for negatives only; subtracting it from zero in unsigned
    // arithmetic and casting gives the lowest 64-bit value.
    if (value > std::uint64_t{1} << 63) return std::nullopt;
    return static_cast<std::int64_t>(0 - value);
  }
  if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

std::int64_t xlsx_column_index(std::string_view reference) {
  // Letters are digits in base 26 running from 1 to 26: "AB12" gives 1, then 1 * 26 + 2 = 28,
  // stops at "1" and returns index 27.
  std::int64_t n = 0;
  for (char c : reference) {
    int digit;
    if (c >= 'A' && c <= 'Z') {
      digit = c - 'A' + 1;
    } else if (c >= 'a' && c <= 'z') {
      digit = c - 'a' + 1;
    } else {
      break;
    }
    // Past any real column the value only has to stay large.
    if (n < (std::int64_t{1} << 40)) n = n * 26 + digit;
  }
  // A reference that starts with no letter counts as column A.
  return n == 0 ? 0 : n - 1;
}

std::vector<XlsxSheetRef> xlsx_sheet_refs(const std::string* workbook_xml, const std::string* rels_xml) {
  std::vector<XlsxSheetRef> out;
  if (!workbook_xml) return out;
  const auto targets = rels_xml ? relationship_targets(*rels_xml) : decltype(relationship_targets("")){};
  for (const auto& [raw_name, rid] : sheet_tags(*workbook_xml)) {
    const auto it = targets.find(rid);
    // A sheet whose relationship id has no target is skipped, so the number given to a nameless
    // sheet below counts only the sheets kept.
    if (it == targets.end()) continue;
    std::string name = unescape_xml(raw_name);
    if (name.empty()) name = std::to_string(out.size() + 1);
    out.push_back({std::move(name), it->second});
  }
  return out;
}

namespace {

// The parts of a ZIP package: the workbook-level parts are inflated when the
// package is opened, the worksheets once the reader names them.
class ZipXlsxParts : public XlsxParts {
 public:
  // The bytes are kept as a view and read again by prepare, so they must outlive this object. Both
  // reads draw on the same inflate budget.
  ZipXlsxParts(std::span<const std::uint8_t> bytes, const OfficeReadLimits& limits)
      : bytes_(bytes), inflate_(limits.max_inflated_bytes) {
    package_ = ZipMembers::read(
        bytes, {std::string(kSharedStrings), std::string(kWorkbook), std::string(kWorkbookRels)}, inflate_);
  }
  // Has to be true before part() is called, since that uses package_ without a check.
  bool readable() const { return package_.has_value(); }

  const std::string* part(std::string_view name) override {
    if (worksheets_) {
      if (const std::string* text = worksheets_->text(name)) return text;
    }
    return package_->text(name);
  }
  void prepare(const std::vector<std::string>& names) override {
    // Replaces the worksheets of an earlier call, which ends pointers that part() gave into them.
    // The workbook-level parts stay untouched, and SharedStrings goes on viewing one of them.
    worksheets_ = ZipMembers::read(bytes_, names, inflate_);
  }

 private:
  std::span<const std::uint8_t> bytes_;
  InflateBudget inflate_;
  std::optional<ZipMembers> package_;
  std::optional<ZipMembers> worksheets_;
};

}  // namespace

std::vector<OfficeSheetPreview> xlsx_sheets(std::span<const std::uint8_t> bytes,
                                            const OfficeReadLimits& limits) {
  ZipXlsxParts parts(bytes, limits);
  if (!parts.readable()) return {};
  return xlsx_sheets_from(parts, limits);
}

std::vector<OfficeSheetPreview> xlsx_sheets_from(XlsxParts& parts, const OfficeReadLimits& limits) {
  TextBudget budget(limits.max_cell_text_bytes);
  SharedStrings shared(parts.part(kSharedStrings));
  const std::string* workbook = parts.part(kWorkbook);
  std::vector<XlsxSheetRef> refs = xlsx_sheet_refs(workbook, workbook ? parts.part(kWorkbookRels) : nullptr);
  // A workbook without usable sheet entries is still tried under the usual path of a first
  // worksheet.
  if (refs.empty()) refs.push_back({"1", "xl/worksheets/sheet1.xml"});

  std::vector<std::string> wanted;
  // wanted runs parallel to refs, and the same normalized name serves for loading, for lookup and
  // for spotting repeated parts.
  for (const auto& ref : refs) wanted.push_back(normalize_member_name(ref.path));
  parts.prepare(wanted);

  std::vector<OfficeSheetPreview> sheets;
  std::map<std::string, std::size_t> read_before;  // part -> index of its first sheet
  for (std::size_t i = 0; i < refs.size(); ++i) {
    const std::string* xml = parts.part(wanted[i]);
    if (!xml) continue;
    OfficeSheetPreview sheet;
    if (const auto it = read_before.find(wanted[i]); it != read_before.end()) {
      // Several sheets naming one part read it once; the copies still count
      // against the text budget.
      sheet.rows = sheets[it->second].rows;
      sheet.truncated = sheets[it->second].truncated;
      sheet.name = refs[i].name;
      // Once the budget cannot cover a sheet, the list ends there and the sheets already read are
      // returned.
      if (!budget.take(preview_bytes(sheet))) break;
    } else {
      if (!budget.take(kSheetOverhead + refs[i].name.size())) break;
      sheet = read_sheet(*xml, shared, budget);
      sheet.name = refs[i].name;
      // The sheet is pushed just after this, so the current size is the index it will have.
      read_before.emplace(wanted[i], sheets.size());
    }
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

std::string docx_text(std::span<const std::uint8_t> bytes, const OfficeReadLimits& limits) {
  InflateBudget inflate(limits.max_inflated_bytes);
  auto package = ZipMembers::read(bytes, {std::string(kDocument)}, inflate);
  if (!package) return {};
  const std::string* xml = package->text_or_nothing(kDocument);
  return xml ? docx_text_from_xml(*xml) : std::string();
}

std::string docx_text_from_xml(std::string_view xml) {
  std::string out;
  // The tag-name rule keeps longer names such as "<w:pPr" from starting a paragraph.
  ElementScanner paragraphs(xml, {"<w:p", "</w:p>", NameEnd::kTagName, false});
  int count = 0;
  while (auto p = paragraphs.next()) {
    // The count rises with each paragraph, so a line break precedes all but the first, and empty
    // paragraphs still give their line.
    if (count++) out += '\n';
    out += text_runs(p->whole, "<w:t", "</w:t>");
    if (count == kMaxParagraphs) break;
  }
  // Trimming on the right only shortens the text, so its new size is enough to cut out in place;
  // trailing empty paragraphs go with it.
  out.resize(office_text::trim_right(out).size());
  return out;
}

}  // namespace app::office
