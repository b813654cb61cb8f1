// Configuration export and import: the LZSS stream's known vectors and round trips, the ".cfg"
// file written from the program folder and read back into temp, hostile and damaged files, and
// the dialog's choosers and messages.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>

#include "config_archive.h"
#include "config_export_dlg.h"
#include "lzss.h"
#include "ostrel_resource.h"
#include "px_mfc_testing/modeless_dialog.h"
#include "px_ui_testing/choosers.h"
#include "px_ui_testing/message_boxes.h"
#include "suite_common_testing/program_folder.h"
#include "win_display.h"

namespace {

namespace archive = config_archive;

// Compresses in memory and checks on the way that the size Encode returns is the number of bytes
// it wrote, since a record stores such a size in front of its stream.
std::string Pack(const std::string& input) {
    LzssEncoder encoder;
    std::istringstream in(input);
    std::ostringstream out;
    const uint64_t packed = encoder.Encode(in, out);
    EXPECT_EQ(packed, out.str().size());
    return out.str();
}

// The packed size is passed apart from the bytes, so a test can announce more or fewer than there
// are. No value means that the decoder failed, which differs from an empty result.
std::optional<std::string> Unpack(const std::string& packed, uint64_t size) {
    std::istringstream in(packed);
    std::ostringstream out;
    if (!LzssDecode(out, in, size)) return std::nullopt;
    return out.str();
}

TEST(Lzss, KnownVectors) {
    // A flag byte comes before up to eight items and is read from its lowest bit, where 1 is a
    // literal byte and 0 a two-byte reference. 0x07 marks three literals. In EE F6 the position is
    // 0xFEE, or 4078, and the length is 6 + 3 = 9, so the copy runs on into bytes it has just
    // written and completes the 12 characters.
    const struct {
        std::string input;
        std::string packed;
    } cases[] = {
        {"", ""},
        {"abc",
         "\x07"
         "abc"},
        {"abcabcabcabc",
         "\x07"
         "abc\xEE\xF6"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Pack(c.input), c.packed) << c.input;
        EXPECT_EQ(Unpack(c.packed, c.packed.size()), c.input);
    }
    // The ring starts as spaces: 1000 of them are 56 references in 7 groups.
    const std::string spaces(1000, ' ');
    const std::string packed = Pack(spaces);
    // A reference covers at most 18 bytes: 55 of them make 990 and the last one the remaining 10.
    // Seven groups of one flag byte and eight two-byte references are 7 * 17 = 119 bytes.
    ASSERT_EQ(packed.size(), 119u);
    // A flag byte of 0 says that all eight items of its group are references.
    for (size_t group = 0; group < packed.size(); group += 17) EXPECT_EQ(packed[group], 0) << group;
    EXPECT_EQ(static_cast<uint8_t>(packed.back()) & 0x0F, 10 - 3) << "the last reference is 10 long";
    EXPECT_EQ(Unpack(packed, packed.size()), spaces);
}

TEST(Lzss, RoundTripsOfAnyContent) {
    // A fixed seed makes a failing input come back on the next run.
    std::mt19937 random(7);
    std::vector<std::string> inputs = {std::string(1, '\0'), std::string(5000, 'x'),
                                       std::string(4096 * 3 + 17, ' ')};
    // The sizes lie around the two limits of the format, the longest reference of 18 bytes and the
    // ring of 4096. 70000 bytes go round the ring many times.
    for (const size_t size : {1u, 17u, 18u, 19u, 4095u, 4096u, 4097u, 70000u}) {
        std::string bytes(size, '\0');
        // Random bytes seldom repeat, so this input is packed nearly all as literals.
        for (char& c : bytes) c = static_cast<char>(random());
        inputs.push_back(bytes);
        for (char& c : bytes) c = "ab \n"[random() % 4];  // repetitive: many references
        inputs.push_back(bytes);
    }
    for (const std::string& input : inputs) {
        const std::string packed = Pack(input);
        EXPECT_EQ(Unpack(packed, packed.size()), input) << input.size();
    }
}

TEST(Lzss, DamagedStreamsFailOrReadUnwrittenRingBytesAsZero) {
    const std::string packed = Pack(std::string(3000, 'q') + "tail");
    EXPECT_FALSE(Unpack(packed.substr(0, packed.size() - 1), packed.size())) << "the input ends first";
    // The flag byte 0 announces a reference of two bytes, but the size of 2 leaves room for one.
    // The explicit length is needed because the literal starts with a zero byte.
    EXPECT_FALSE(Unpack(std::string("\x00\xEE", 2), 2)) << "a reference cut by the packed size";
    // The reference points to position 4078 with length 0 + 3. Nothing has been decoded yet, so it
    // copies three ring bytes that are neither written nor filled with spaces.
    EXPECT_EQ(Unpack(std::string("\x00\xEE\xF0", 3), 3), std::string(3, '\0'))
        << "ring positions 4078 on are zero";
    EXPECT_EQ(Unpack("\xFF", 1), "") << "a flag byte alone";
    // Decoding stops at the packed size, whatever follows.
    EXPECT_EQ(Unpack("\x07"
                     "abcdef",
                     4),
              "abc");
}

// ---- the ".cfg" file ----

class ConfigArchiveTest : public ::testing::Test {
protected:
    // The assertion ends a test here if the headless display cannot be selected, before its body
    // runs.
    void SetUp() override { ASSERT_TRUE(px::win::SelectDisplayBackend("headless")); }

    // An empty return means success; otherwise it is the warning text. The drive path "C:\" leads
    // into the test's program folder, which is why the file is later read as "out.cfg".
    std::string Export(const archive::ExportChoice& choice, const std::wstring& path = L"C:\\out.cfg") {
        return archive::ExportConfig(encoder_, path, choice, [this](int p) { progress_.push_back(p); });
    }
    std::string Import(const std::wstring& path = L"C:\\out.cfg") {
        return archive::ImportConfig(path, [this](int p) { progress_.push_back(p); });
    }
    // Builds a header by hand so that tests can give a wrong count or signature. Bytes not set
    // here stay zero, and the count is stored lowest byte first: 5 becomes 05 00 00 00.
    static std::string Header(uint32_t count, const std::string& signature = archive::kSignature) {
        std::string header(archive::kHeaderBytes, '\0');
        std::memcpy(header.data(), signature.data(), signature.size());
        for (int i = 0; i < 4; ++i) header[archive::kCountOffset + i] = static_cast<char>(count >> (8 * i));
        return header;
    }
    // One record is the name padded with zeros, the packed size in eight bytes, lowest first, and
    // the packed content. A name that fills the whole name field leaves no zero behind it, which
    // one of the tests below uses on purpose.
    static std::string Record(const std::string& name, const std::string& content) {
        std::string record(archive::kRecordHeaderBytes, '\0');
        std::memcpy(record.data(), name.data(), std::min(name.size(), archive::kNameBytes));
        const std::string packed = Pack(content);
        for (int i = 0; i < 8; ++i)
            record[archive::kNameBytes + i] = static_cast<char>(uint64_t{packed.size()} >> (8 * i));
        return record + packed;
    }
    std::string Manifest() const { return folder_.Read("temp/import.ini"); }
    // Every file of the program folder outside temp.
    std::set<std::filesystem::path> FilesOutsideTemp() {
        std::set<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.Tree().Root()))
            if (entry.is_regular_file() && entry.path().string().find("/program/temp/") == std::string::npos)
                files.insert(entry.path());
        return files;
    }

    client::test::ProgramFolder folder_;
    LzssEncoder encoder_;
    // Export and Import both append their percentages here and nothing clears it between them.
    std::vector<int> progress_;
};

TEST_F(ConfigArchiveTest, NothingToExportGivesTheBareHeader) {
    // The first kind is asked for but none of its files exist. That is no error: the result is a
    // valid file with a count of 0.
    archive::ExportChoice choice{true, false, false, false};
    EXPECT_EQ(Export(choice), "");
    EXPECT_EQ(folder_.Read("out.cfg"), Header(0));
}

TEST_F(ConfigArchiveTest, ExportedFilesComeBackInTemp) {
    // The content is large and made of seven byte values, so it packs into many references. The
    // empty database beside it checks that a file of no bytes still gets its record.
    std::string big(300000, '\0');
    std::mt19937 random(3);
    for (char& c : big) c = static_cast<char>(random() % 7);
    const std::map<std::string, std::string> files = {{"data/alarm.accdb", "alarms"},
                                                      {"data/system data.accdb", big},
                                                      {"data/server data.accdb", ""},
                                                      {"map/floor 1.jpg", "jpeg"},
                                                      {"sound/ring.WAV", "RIFF"}};
    for (const auto& [name, content] : files) folder_.Write(name, content);
    folder_.Write("map/.hidden.jpg", "hidden");
    folder_.Write("sound/notes.txt", "not a sound");
    // The default choice takes every kind used here. Of the seven files written, the hidden
    // picture and the text file are left out, while ".WAV" in capitals is accepted.
    EXPECT_EQ(Export({}), "");
    EXPECT_EQ(progress_.back(), 100);
    const std::string cfg = folder_.Read("out.cfg");
    EXPECT_EQ(cfg.substr(archive::kCountOffset, 4), std::string("\x05\0\0\0", 4));
    EXPECT_EQ(cfg.find(".hidden"), std::string::npos) << "hidden map files stay out";

    EXPECT_EQ(Import(), "");
    for (const auto& [name, content] : files) EXPECT_EQ(folder_.Read("temp/" + name), content) << name;
    const std::string manifest = Manifest();
    EXPECT_NE(manifest.find("count=5"), std::string::npos) << manifest;
    // The manifest numbers its entries from 1 and writes names with backslashes, although the
    // files are read back with slashes.
    EXPECT_NE(manifest.find("1=data\\alarm.accdb"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("complete=1"), std::string::npos) << manifest;
}

TEST_F(ConfigArchiveTest, ANameTooLongForItsRecordEndsTheExport) {
    folder_.Write("map/" + std::string(123, 'm'), "x");  // "map\" + 123 = 127 characters
    // Only the third kind, the pictures, is chosen. The text must match exactly, with both of its
    // spaces.
    EXPECT_EQ(Export({false, false, true, false}), "open picture file  failed");
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "out.cfg")) << "the partial file is deleted";
}

TEST_F(ConfigArchiveTest, CfgIsAppendedUnlessThePathHoldsIt) {
    EXPECT_EQ(archive::WithCfgExtension(L"D:\\backup"), L"D:\\backup.cfg");
    EXPECT_EQ(archive::WithCfgExtension(L"D:\\a.cfg"), L"D:\\a.cfg");
    // ".cfg" is searched for in the whole path, so a folder name that holds it is enough to leave
    // the file without the extension.
    EXPECT_EQ(archive::WithCfgExtension(L"D:\\x.cfg.d\\backup"), L"D:\\x.cfg.d\\backup");
}

TEST_F(ConfigArchiveTest, DamagedFilesEndTheImportWithTheirWarning) {
    const std::string first = Record("data\\alarm.accdb", "alarms");
    const std::string second = Record("map\\a.jpg", std::string(5000, 'j'));
    std::string badSignature = Header(1) + first;
    // Index 10 is the 11th byte of the signature field; the rest of the file stays valid, so this
    // byte alone causes the refusal.
    badSignature[10] = 'x';
    const struct {
        const char* what;
        std::string bytes;
        const char* warning;
        bool firstWritten;
        bool earlierManifest;  // the import ended before it wrote anything, the manifest too
    } cases[] = {
        {"11th byte not zero", badSignature, "Invalid cfg file!", false, true},
        {"short header", Header(1).substr(0, 20), "Invalid cfg file!", false, true},
        {"truncated record", Header(2) + first + second.substr(0, second.size() - 3), "Decode failed", true,
         false},
        {"size beyond the file",
         Header(1) + first.substr(0, archive::kNameBytes) + std::string(8, '\xFF') + "x", "Decode failed",
         true, false},
        {"count that does not match", Header(7) + first, "", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a file left by the case before would pass for one written by this import.
        std::filesystem::remove_all(folder_.Path() / "temp");
        folder_.Write("temp/import.ini", "[FLAG]\ncomplete=1\n");  // an earlier import's
        folder_.Write("in.cfg", c.bytes);
        EXPECT_EQ(Import(L"C:\\in.cfg"), c.warning);
        EXPECT_EQ(std::filesystem::exists(folder_.Path() / "temp/data/alarm.accdb"), c.firstWritten);
        if (c.earlierManifest)
            EXPECT_EQ(Manifest(), "[FLAG]\ncomplete=1\n");
        else
            EXPECT_EQ(Manifest().find("[FLAG]") != std::string::npos, std::string(c.warning).empty());
    }
}

TEST_F(ConfigArchiveTest, NamesOutsideTempAreRefusedBeforeAnythingIsWritten) {
    // A valid record comes first, which shows that names are checked as each record is reached and
    // not for the whole file in advance.
    const std::string kept = Record("sound\\a.wav", "RIFF");
    const std::string longest(archive::kMaxNameChars, 'n');
    // The names climb out of the folder, start at a root or a drive, hold an empty or "." part,
    // end in a separator, contain a control character, or are too long. The last one fills the
    // field without a terminator.
    for (const std::string& name :
         {std::string("..\\data\\system_data.db3"), std::string("../x"), std::string("\\x"),
          std::string("/x"), std::string("C:\\x"), std::string("C:x"), std::string("data\\\\x"),
          std::string("data\\.\\x"), std::string("data\\"), std::string("a\x01"), longest + "n",
          std::string(archive::kNameBytes, 'n')}) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(folder_.Path() / "temp");
        folder_.Write("in.cfg", Header(2) + kept + Record(name, "evil"));
        const std::set<std::filesystem::path> before = FilesOutsideTemp();
        EXPECT_EQ(Import(L"C:\\in.cfg"), "Invalid cfg file!");
        EXPECT_EQ(FilesOutsideTemp(), before);
        EXPECT_EQ(folder_.Read("temp/sound/a.wav"), "RIFF") << "earlier records stay";
        // The refused record gets no entry; the one before it keeps its entry 1.
        EXPECT_EQ(Manifest().find("2="), std::string::npos);
    }
    // The longest name that fits is taken.
    folder_.Write("in.cfg", Header(1) + Record(longest, "ok"));
    EXPECT_EQ(Import(L"C:\\in.cfg"), "");
    EXPECT_EQ(folder_.Read("temp/" + longest), "ok");
}

// ---- the dialog ----

class ConfigExportDlgTest : public ConfigArchiveTest {
protected:
    void SetUp() override {
        // The base class comes first because the dialog needs the display backend. The chooser's
        // earlier picks are forgotten before it opens, so that one test does not influence the
        // file name proposed in the next.
        ConfigArchiveTest::SetUp();
        px::ui_testing::ForgetChooserPicks();
        dlg_.Open(std::make_unique<CConfigExport>());
    }
    // Closes the dialog while the fixture's folder still exists.
    void TearDown() override { dlg_.Close(); }

    px::mfc::test::ModelessDialog<CConfigExport> dlg_;
};

TEST_F(ConfigExportDlgTest, ExportAsksForAFileAndAppendsCfg) {
    folder_.Write("data/alarm.accdb", "alarms");
    // Clears every box but IDC_EXPORT_LOGS, so the first click below runs with that one alone.
    for (const int box : {IDC_EXPORT_ALARMS, IDC_EXPORT_DEVICES, IDC_EXPORT_MAPS, IDC_EXPORT_SOUNDS,
                          IDC_EXPORT_SCHEDULES, IDC_EXPORT_LINKAGE, IDC_EXPORT_LOCAL, IDC_EXPORT_USERS})
        dlg_.Actions().SetCheck(box, false);
    {
        // Only a box that exports nothing is left: it still counts as a choice.
        px::ui_testing::ChooserScript choosers;
        choosers.Save(L"C:\\backup");
        px::ui_testing::MessageBoxScript boxes;
        boxes.AnswerString(IDS_EXPORT_DONE, IDOK);
        dlg_.Click(IDC_EXPORT);
        ASSERT_EQ(choosers.Calls().size(), 1u);
        EXPECT_EQ(choosers.Calls()[0].fileName, L"Ostrel Config.cfg");
        // The chosen path had no extension, so finding "backup.cfg" proves that it was appended.
        // The content is a header without records.
        EXPECT_EQ(folder_.Read("backup.cfg"), Header(0));
    }
    // With the last box cleared the click must stop at the question. No chooser is scripted in
    // this block, because none should open.
    dlg_.Actions().SetCheck(IDC_EXPORT_LOGS, false);
    {
        px::ui_testing::MessageBoxScript boxes;
        boxes.AnswerString(IDS_CHOOSE_CONFIG_FILES, IDOK);
        dlg_.Click(IDC_EXPORT);
    }
    dlg_.Actions().SetCheck(IDC_EXPORT_ALARMS, true);
    {
        px::ui_testing::ChooserScript choosers;
        // 3 + 61 + 4 gives a path of 68 characters, which is refused after the chooser and before
        // any export.
        choosers.Save(L"C:\\" + std::wstring(61, L'n') + L".cfg");
        px::ui_testing::MessageBoxScript boxes;
        boxes.AnswerString(IDS_FILE_NAME_TOO_LONG, IDOK);
        dlg_.Click(IDC_EXPORT);
    }
    // The progress bar is hidden again after the last attempt, which ended early.
    EXPECT_FALSE(dlg_.Actions().IsVisible(IDC_EXPORT_PROGRESS));
}

TEST_F(ConfigExportDlgTest, ImportTellsItsSuccessOrItsWarning) {
    // The good file is built by hand, so this test does not depend on Export.
    folder_.Write("good.cfg", Header(1) + Record("data\\alarm.accdb", "alarms"));
    folder_.Write("bad.cfg", "not a configuration file");
    {
        px::ui_testing::ChooserScript choosers;
        choosers.Open({L"C:\\good.cfg"});
        px::ui_testing::MessageBoxScript boxes;
        boxes.AnswerString(IDS_IMPORT_DONE, IDOK);
        dlg_.Click(IDC_IMPORT);
    }
    EXPECT_EQ(folder_.Read("temp/data/alarm.accdb"), "alarms");
    {
        px::ui_testing::ChooserScript choosers;
        choosers.Open({L"C:\\bad.cfg"});
        px::ui_testing::MessageBoxScript boxes;
        // The dialog shows the text that ImportConfig returned, unlike the success message, which
        // comes from a resource string.
        boxes.Answer(L"Invalid cfg file!", IDOK);
        dlg_.Click(IDC_IMPORT);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].caption, L"Warning");
    }
}

}  // namespace
