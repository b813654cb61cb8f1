/*
 * Reads a camera's audio and stream settings into the page and sends the operator's choices back.
 * A load empties the two resolution lists, and the reply refills them before the current entry is
 * selected by its text; the codec lists are filled once, when the page opens. The check boxes pass
 * through their members and UpdateData, while the combo boxes are read and set directly.
 */
#include "audio_pane.h"

#include <cstdio>

#include "ostrel_resource.h"

namespace {

// Texts of this page travel in 128-byte fields.
constexpr int kTextChars = 128;
// One less than the field's 128 bytes, which leaves room for the terminator.
constexpr int kTextBytes = 127;
// The camera says how many resolutions it offers; more than this many are not listed.
constexpr int kMaxResolutions = 64;

// Selects the first item equal to the reply's text, without case; none when there is no such
// item (an absent, non-text or too long member searches the empty text).
void SelectByText(CComboBox& list, const ConfigReply& reply, const char* name) {
    const CString text = reply.GetText(name, kTextChars).value_or(CString());
    // FindStringExact gives -1 when nothing matches, and SetCurSel(-1) clears the selection.
    list.SetCurSel(list.FindStringExact(-1, text));
}

void FillResolutions(CComboBox& list, const ConfigReply& reply, const char* prefix) {
    char name[64];
    std::snprintf(name, sizeof name, "%s_resolution_sum", prefix);
    // With the prefix "main" the count comes from "main_resolution_sum" and the entries from
    // "main_resolution[0]" onwards. A count of 100 is cut to 64; zero or a negative count adds
    // nothing.
    const int count = std::min(reply.GetInt(name), kMaxResolutions);
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "%s_resolution[%d]", prefix, i);
        list.AddString(reply.GetText(name, kTextChars).value_or(CString()));
    }
}

std::string SelectedText(const CComboBox& list) {
    CString text;
    // GetCurSel is -1 when nothing is chosen; the text then stays empty.
    if (list.GetCurSel() >= 0) list.GetLBText(list.GetCurSel(), text);
    return FieldText(text, kTextBytes);
}

}  // namespace

CAudioConfigPane::CAudioConfigPane(IConfigHost& host)
    : CConfigPane(IDD_AUDIO_CONFIG, host,
                  {IDC_AUDIO_MICROPHONE, IDC_AUDIO_SPEAKER, IDC_AUDIO_MAIN_CODEC, IDC_AUDIO_SUB_CODEC,
                   IDC_AUDIO_MAIN_RESOLUTION, IDC_AUDIO_SUB_RESOLUTION}) {}

void CAudioConfigPane::DoDataExchange(CDataExchange* pDX) {
    CConfigPane::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_AUDIO_MICROPHONE, m_bMicrophone);
    DDX_Check(pDX, IDC_AUDIO_SPEAKER, m_bSpeaker);
    DDX_Control(pDX, IDC_AUDIO_MAIN_CODEC, m_mainCodec);
    DDX_Control(pDX, IDC_AUDIO_SUB_CODEC, m_subCodec);
    DDX_Control(pDX, IDC_AUDIO_MAIN_RESOLUTION, m_mainResolution);
    DDX_Control(pDX, IDC_AUDIO_SUB_RESOLUTION, m_subResolution);
}

BOOL CAudioConfigPane::OnInitDialog() {
    CConfigPane::OnInitDialog();
    for (CComboBox* codecs : {&m_mainCodec, &m_subCodec}) {
        codecs->AddString(L"H264");
        codecs->AddString(L"H265");
    }
    return TRUE;
}

void CAudioConfigPane::LoadFromCamera() {
    // Emptied here because the reply only appends: without this a second load would list the
    // resolutions twice.
    m_mainResolution.ResetContent();
    m_subResolution.ResetContent();
    Send(ConfigCommandKind::kRead, "get_media_parms", 127, [this](const ConfigReply& reply) {
        Loaded(reply.Succeeded());
        if (reply.Succeeded()) {
            SelectByText(m_mainCodec, reply, "main_code");
            // The list has to be filled before the next line, which searches it for the current
            // resolution.
            FillResolutions(m_mainResolution, reply, "main");
            SelectByText(m_mainResolution, reply, "main_current_resolution");
            SelectByText(m_subCodec, reply, "sub_code");
            FillResolutions(m_subResolution, reply, "sub");
            SelectByText(m_subResolution, reply, "sub_current_resolution");
            m_bMicrophone = reply.GetInt("audio_input_enbale") == 1;
            m_bSpeaker = reply.GetInt("audio_output_enbale") == 1;
        }
        UpdateData(FALSE);
    });
}

void CAudioConfigPane::SaveToCamera() {
    // Brings the two check boxes into their members; without it the save would send the values of
    // the last load.
    UpdateData(TRUE);
    Send(
        ConfigCommandKind::kWrite, "get_media_parms", 128,
        [&](ConfigRequest& request) {
            request.Number("audio_input_enbale", m_bMicrophone ? 1 : 0)
                .Number("audio_output_enbale", m_bSpeaker ? 1 : 0)
                .Text("main_code", SelectedText(m_mainCodec))
                .Text("main_resolution", SelectedText(m_mainResolution))
                .Text("sub_code", SelectedText(m_subCodec))
                .Text("sub_resolution", SelectedText(m_subResolution));
        },
        [this](const ConfigReply& reply) { Saved(reply.Succeeded()); });
}
