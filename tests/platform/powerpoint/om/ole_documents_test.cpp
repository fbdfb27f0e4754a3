/*
 * Checks the objects that OLEFormat.Object gives for embedded Word, PowerPoint and Excel
 * documents. The fixture puts a shape and its package part straight into the model, then reaches
 * the document by name as an automation client would, so each test knows the exact bytes behind
 * it. A save is judged by the file on disk, which must equal the part, or by what was there before
 * when the save has to fail. The helpers work on the presentation that the base SetUp opened, so
 * they can run only after it.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "om_fixture.h"
#include "powerpoint/model/edits.h"
#include "powerpoint/model/presentation.h"
#include "powerpoint/model/slide.h"
#include "powerpoint/om/host.h"

namespace om_test {
namespace {

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, so
// a missing save shows up as a failed comparison.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class OleDocumentsTest : public OmTest {
protected:
    // An embedded object on slide 1 whose part holds `bytes`; answers its
    // OLEFormat.Object.
    IDispatchPtr embed(const std::string& prog_id, const std::string& part, const std::string& bytes) {
        powerpoint::model::Presentation* deck = powerpoint::om::model_of(pres);
        EXPECT_NE(deck, nullptr);
        // The expectation above records the failure but does not stop the function, so the null
        // has to be handled here.
        if (!deck) return nullptr;
        auto& slide = *deck->slides[0];
        auto shape = std::make_unique<powerpoint::model::Shape>();
        shape->kind = powerpoint::model::ShapeKind::GraphicFrame;
        shape->graphic = powerpoint::model::GraphicKind::Ole;
        shape->ole.prog_id = prog_id;
        // This must be the same string as the key under package.parts below, as it is the shape's
        // only link to its bytes.
        shape->ole.target = part;
        shape->xfrm = powerpoint::model::Transform{};
        // In EMU, 914400 to the inch, so the frame is 72 by 72 points.
        shape->xfrm->bounds = {0, 0, 914400, 914400};
        powerpoint::model::add_shape(*deck, slide, std::move(shape));
        deck->package.parts[part] = bytes;
        // The model shape has been moved into the slide, so it is found again through the object
        // model.
        IDispatchPtr s = shape_at_end();
        return obj(obj(s, u"OLEFormat"), u"Object");
    }
    // Relies on add_shape putting the new shape last. The count is read afresh each time, so
    // repeated embeds on one slide each find their own shape.
    IDispatchPtr shape_at_end() {
        IDispatchPtr shapes = obj(slide(1), u"Shapes");
        long count = long(get(shapes, u"Count"));
        return obj(shapes, u"Item", {_variant_t(count)});
    }
    std::u16string target(const std::string& name) { return win::to_windows_path(dir_ + "/" + name); }
};

TEST_F(OleDocumentsTest, SaveAsWritesTheEmbeddedPartUnderItsServersExtension) {
    struct Case {
        const char* prog_id;
        const char* part;
        const char* saved;
    } cases[] = {
        {"Word.Document.12", "/ppt/embeddings/Microsoft_Word_Document.docx", "EmbW.docx"},
        {"PowerPoint.Show.12", "/ppt/embeddings/Microsoft_PowerPoint_Presentation.pptx", "EmbP.pptx"},
        {"Excel.Sheet.8", "/ppt/embeddings/oleObject1.bin", "EmbX.xls"},
    };
    for (const Case& c : cases) {
        // The zero byte is added by count because a literal would end there. A save that treated
        // the part as text would lose the tail.
        const std::string bytes = std::string("PK\x03\x04 payload of ") + c.prog_id + std::string(1, '\0') + "tail";
        IDispatchPtr doc = embed(c.prog_id, c.part, bytes);
        ASSERT_TRUE(doc) << c.prog_id;
        std::string name(c.saved);
        // "EmbX.xls" becomes "EmbX", and the file is then expected as EmbX.xls although its part
        // ends in .bin: the extension follows the ProgID, not the part name.
        name.resize(name.find('.'));
        _variant_t ignored;
        // The name comes without an extension; the server adds its own.
        ASSERT_EQ(call(doc, u"SaveAs", ignored, {_variant_t(target(name).c_str())}), S_OK) << c.prog_id;
        EXPECT_EQ(read_file(dir_ + "/" + c.saved), bytes) << c.prog_id;
    }
}

TEST_F(OleDocumentsTest, AWorkbookAnswersWindowsAlertsAndClose) {
    const std::string bytes = "workbook bytes";
    IDispatchPtr book = embed("Excel.Sheet.12", "/ppt/embeddings/Microsoft_Excel_Worksheet.xlsx", bytes);
    ASSERT_TRUE(book);
    IDispatchPtr windows = obj(book, u"Windows");
    EXPECT_EQ(long(get(windows, u"Count")), 1);
    IDispatchPtr window = obj(windows, u"Item", {_variant_t(1L)});
    ASSERT_TRUE(window);
    EXPECT_EQ(put(window, u"Visible", _variant_t(true)), S_OK);
    IDispatchPtr excel = obj(book, u"Application");
    EXPECT_TRUE(bool(get(excel, u"DisplayAlerts")));
    // Passes a 16-bit integer zero instead of a VT_BOOL, so the setter has to convert it.
    EXPECT_EQ(put(excel, u"DisplayAlerts", _variant_t(short(0), VT_I2)), S_OK);
    EXPECT_FALSE(bool(get(excel, u"DisplayAlerts")));
    _variant_t ignored;
    ASSERT_EQ(call(book, u"SaveAs", ignored, {_variant_t(target("EmbBook").c_str())}), S_OK);
    EXPECT_EQ(read_file(dir_ + "/EmbBook.xlsx"), bytes);
    EXPECT_EQ(call(book, u"Close", ignored), S_OK);
    // A closed workbook saves nothing more.
    EXPECT_NE(call(book, u"SaveAs", ignored, {_variant_t(target("Again").c_str())}), S_OK);
    // Guards against a SaveAs that reports failure after it has already written the file.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/Again.xlsx"));
}

TEST_F(OleDocumentsTest, AFailedSaveLeavesTheExistingFileAlone) {
    IDispatchPtr doc = embed("Word.Document.12", "/ppt/embeddings/Microsoft_Word_Document.docx", "new bytes");
    ASSERT_TRUE(doc);
    _variant_t ignored;
    // The parent folders do not exist, so the save has nowhere to write. The same document is used
    // again below.
    EXPECT_NE(call(doc, u"SaveAs", ignored, {_variant_t(target("missing/folder/EmbW").c_str())}), S_OK);
    // A folder standing where the file would go: the save fails, the folder stays.
    std::filesystem::create_directory(dir_ + "/Taken.docx");
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // save. It also makes the folder non-empty, so replacing the folder would be noticed.
    std::ofstream(dir_ + "/Taken.docx/keep") << "kept";
    EXPECT_NE(call(doc, u"SaveAs", ignored, {_variant_t(target("Taken").c_str())}), S_OK);
    EXPECT_EQ(read_file(dir_ + "/Taken.docx/keep"), "kept");
    // No half-written copy is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename().string().find(".~save"), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace om_test
