/*
 * Translates between the three mode buttons and the camera's numbers 0, 1 and 2: a read reply
 * checks one button, and a save sends the checked one's number.
 */
#include "video_mode_pane.h"

#include "ostrel_resource.h"

CVideoModeConfigPane::CVideoModeConfigPane(IConfigHost& host)
    : CConfigPane(IDD_VIDEO_MODE_CONFIG, host,
                  {IDC_VIDEO_MODE_NORMAL, IDC_VIDEO_MODE_FULL_COLOUR, IDC_VIDEO_MODE_SMART}) {}

void CVideoModeConfigPane::LoadFromCamera() {
    Send(ConfigCommandKind::kRead, "get_video_mode", 135, [this](const ConfigReply& reply) {
        // Reported before the early return so that a failed read is passed on too.
        Loaded(reply.Succeeded());
        if (!reply.Succeeded()) return;
        // Only the camera's mode is set; the other buttons are left as they are.
        const int mode = reply.GetInt("video_mode");
        // Any number but 1 and 2 means normal: 0 and an unexpected 7 check the same button.
        const int button = mode == 2   ? IDC_VIDEO_MODE_SMART
                           : mode == 1 ? IDC_VIDEO_MODE_FULL_COLOUR
                                       : IDC_VIDEO_MODE_NORMAL;
        CheckDlgButton(button, BST_CHECKED);
    });
}

void CVideoModeConfigPane::SaveToCamera() {
    // Smart wins if several are checked; with none checked, 0 is sent, as for normal.
    const int mode = IsDlgButtonChecked(IDC_VIDEO_MODE_SMART)         ? 2
                     : IsDlgButtonChecked(IDC_VIDEO_MODE_FULL_COLOUR) ? 1
                                                                      : 0;
    Send(
        ConfigCommandKind::kWrite, "set_video_mode", 136,
        [mode](ConfigRequest& request) { request.Number("video_mode", mode); },
        [this](const ConfigReply& reply) { Saved(reply.Succeeded()); });
}
