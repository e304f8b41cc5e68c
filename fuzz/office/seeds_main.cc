// Writes small valid documents into a fuzzer's corpus directory, so every
// run starts from inputs that reach deep into the readers.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "tests/unit/office/office_fixtures.h"

namespace {

// Builds sample documents in memory and saves those for the kind named on the command line.
// small_biff makes a spreadsheet stream and kSheet holds worksheet rows shared by several samples;
// main wraps them in containers and passes the bytes to write. File names are fixed, so a second
// run replaces the earlier seeds. A wrong argument count or an unknown kind ends with exit code 2.
void write(const std::filesystem::path& dir, const std::string& name, const fixtures::Bytes& bytes) {
  std::ofstream out(dir / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

fixtures::Bytes small_biff() {
  fixtures::Biff b;
  b.bof_globals().bound_sheet(u"One").bound_sheet(u"Два");
  b.sst({u"alpha", u"\u0431\u0435\u0442\u0430 long string", u"x"}, 3, true).eof();
  // The rk cell packs an integer into a 32-bit word: bit 1 marks an integer and bit 0 a division
  // by 100. Here (250 << 2) | 3 is 1003, which reads as 250 / 100 = 2.5, the value of the number
  // cell beside it.
  b.bof_worksheet()
      .label_sst(0, 0, 0)
      .label_sst(1, 1, 1)
      .label(2, 0, u"label", false)
      .label(2, 1, u"\u0416", true)
      .number(3, 0, 2.5)
      .rk(3, 1, (250u << 2) | 3u)
      .eof();
  // Indexes count from zero, so this lone cell is in row 200, column AD.
  b.bof_worksheet().number(199, 29, 1e-7).eof();
  return b.bytes();
}

// The second row and its first cell carry no r attribute, so a reader must work out their
// positions. AE2 is column 31 and has a style but no value.
const std::string kSheet = R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="b"><v>1</v></c></row>)"
                           R"(<row><c t="inlineStr"><is><t>in&amp;line</t></is></c><c r="AE2" s="1"/></row>)";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: office_fuzz_seeds xls|doc|xlsx|docx|ooxml_xml DIR\n";
    return 2;
  }
  const std::string kind = argv[1];
  const std::filesystem::path dir = argv[2];
  std::filesystem::create_directories(dir);
  const auto xlsx =
      fixtures::make_xlsx({{"Sheet", fixtures::worksheet_xml(kSheet)}, {"S2", fixtures::worksheet_xml("")}},
                          {"shared", "strings"});
  const auto docx = fixtures::make_docx(
      R"(<w:p><w:r><w:t>one</w:t><w:tab/><w:t xml:space="preserve"> two</w:t></w:r></w:p><w:p/>)");
  if (kind == "xls") {
    write(dir, "bare.biff", small_biff());
    write(dir, "ole.xls", fixtures::make_ole({{u"Workbook", small_biff()}}));
  } else if (kind == "doc") {
    write(dir, "utf16.doc",
          fixtures::make_ole({{u"WordDocument", fixtures::utf16le(u"Договор №1\rText run")}}));
    // Bare text bytes with no container around them, unlike the OLE sample above.
    write(dir, "cp1251.doc",
          fixtures::cp1251(u"Новогодняя ёлка\x01"
                           u"Text"));
    write(dir, "stored.docx",
          fixtures::make_zip({{"word/document.xml", fixtures::docx_body({"Stored paragraph"})}}, true));
    write(dir, "deflated.docx", docx);
  } else if (kind == "xlsx") {
    write(dir, "book.xlsx", xlsx);
    write(dir, "stored.xlsx",
          fixtures::make_zip({{"xl/worksheets/sheet1.xml", fixtures::worksheet_xml(kSheet)}}, true));
  } else if (kind == "docx") {
    write(dir, "doc.docx", docx);
    write(dir, "stored.docx",
          fixtures::make_zip({{"word/document.xml", fixtures::docx_body({"a", "", "b"})}}, true));
  } else if (kind == "ooxml_xml") {
    // The order must match the one the XML fuzzer splits by: shared strings, workbook,
    // relationships, two worksheets, DOCX part.
    std::string parts = R"(<sst><si><t>s0</t></si><si><r><t>rich</t></r><r><t/></r></si><si/></sst>)";
    // Appended as a char because a NUL inside a string literal would end the text there.
    parts += '\0';
    parts +=
        R"(<workbook><sheets><sheet name="A&amp;B" sheetId="1" r:id="rId1"/><sheet name="" r:id="rId2"/></sheets></workbook>)";
    parts += '\0';
    // One target is relative and the other starts with a slash; both name worksheets under xl/.
    parts += R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/>)"
             R"(<Relationship Id="rId2" Type="x" Target="/xl/worksheets/sheet2.xml"/></Relationships>)";
    parts += '\0';
    parts += fixtures::worksheet_xml(kSheet);
    parts += '\0';
    parts += fixtures::worksheet_xml(R"(<row r="201"><c><v>1</v></c></row>)");
    parts += '\0';
    parts += fixtures::docx_body({"para", "graph"});
    write(dir, "parts.txt", fixtures::bytes_of(parts));
  } else {
    return 2;
  }
  return 0;
}
