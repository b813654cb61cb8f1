// The tool's language start-up: the choice in Data\config.ini first, then Data\Quillet.ini; the
// table in Data\Quillet.ini; a file counts only with its own non-zero language id. The dialog
// then shows the file's texts.
#include <gtest/gtest.h>

#include "quillet_app.h"
#include "quillet_fixture.h"

namespace {

class QuilletLanguage : public quillet::test::DialogTest {};

TEST_F(QuilletLanguage, TheChoiceAndTheTableDecideTheLanguage) {
    const std::string french =
        "[Language Info]\nLanguage ID=1036\n[String]\n130=Démarrer\n132=Fichier\n"
        "[102]\n1001=Ajouter\n1010=Dossier :\n";
    // Each case gives the contents of config.ini, Quillet.ini and fr.lan, then the language id the
    // start-up must return; 0 means the dialog keeps its English texts.
    const struct {
        const char* name;
        std::string config, quillet, file;
        LANGID expected;
    } cases[] = {
        {"choice in config.ini", "[Selected Language]\nLanguage ID=1036\n",
         "[Language ID to File]\n1036=language\\fr.lan\n", french, 1036},
        {"choice in Quillet.ini", "",
         "[Language ID to File]\n1036=language\\fr.lan\n[Selected Language]\nLanguage ID=1036\n", french,
         1036},
        {"config.ini wins", "[Selected Language]\nLanguage ID=1036\n",
         "[Language ID to File]\n1036=language\\fr.lan\n[Selected Language]\nLanguage ID=1033\n", french,
         1036},
        {"no choice", "", "[Language ID to File]\n1036=language\\fr.lan\n", french, 0},
        {"table only in config.ini",
         "[Language ID to File]\n1036=language\\fr.lan\n[Selected Language]\nLanguage ID=1036\n", "", french,
         0},
        {"file without its id", "",
         "[Language ID to File]\n1036=language\\fr.lan\n[Selected Language]\nLanguage ID=1036\n",
         "[String]\n130=Démarrer\n", 0},
        {"file missing", "",
         "[Language ID to File]\n1036=language\\gone.lan\n[Selected Language]\nLanguage ID=1036\n", french,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        client::test::ResetLanguage();
        // The three files are rewritten in every round, with an empty string too, so a table or
        // choice from the case before cannot decide this one.
        tree_.Write("program/Data/config.ini", c.config);
        tree_.Write("program/Data/Quillet.ini", c.quillet);
        tree_.Write("program/language/fr.lan", c.file);
        EXPECT_EQ(InitQuilletLanguage(), c.expected);
        Open();
        const bool translated = c.expected != 0;
        EXPECT_EQ(Text(IDC_ADD), translated ? L"Ajouter" : L"Add");
        EXPECT_EQ(Text(IDC_OUTPUT_LABEL), translated ? L"Dossier :" : L"Output directory:");
        EXPECT_EQ(Text(IDC_DELETE), L"Delete") << "a control the file does not name keeps its text";
        // The first click turns the button to Stop and the second back to Start, so the text
        // checked below is the one set at run time. The French file gives it as string 130, not in
        // the dialog's section 102, which lists just 1001 and 1010.
        Click(IDC_START);
        Click(IDC_START);
        EXPECT_EQ(Text(IDC_START), translated ? L"Démarrer" : L"Start");
        LVCOLUMNW column{};
        wchar_t heading[64] = {};
        column.mask = LVCF_TEXT;
        column.pszText = heading;
        column.cchTextMax = 64;
        List().GetColumn(0, &column);
        EXPECT_STREQ(heading, translated ? L"Fichier" : L"File Name");
        Close();
    }
    // Choosing a language later writes the choice to the tool's own file only.
    tree_.Write("program/Data/config.ini", "");
    // The last case left a choice in this file. Rewriting it with the table alone makes the choice
    // found below the work of SetLanguage.
    tree_.Write("program/Data/Quillet.ini", "[Language ID to File]\n1036=language\\fr.lan\n");
    EXPECT_TRUE(SetLanguage(1036));
    EXPECT_EQ(tree_.Read("program/Data/config.ini").find("1036"), std::string::npos);
    // The search needs the whole "Language ID=1036", because the table line already contains
    // "1036=".
    EXPECT_NE(tree_.Read("program/Data/Quillet.ini").find("Language ID=1036"), std::string::npos);
}

}  // namespace
