// The log query (dialog 152): the stored operation-log records from a start date and time to an
// end date and time, numbered in the list. Export and Delete have no action.
#pragma once

#include "afxwin.h"

class CLogManage : public CDialog {
public:
    explicit CLogManage(CWnd* pParent = nullptr);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnQuery();
    DECLARE_MESSAGE_MAP()

private:
    void FillResults(const SYSTEMTIME& startDate, const SYSTEMTIME& startTime, const SYSTEMTIME& endDate,
                     const SYSTEMTIME& endTime);

    CListCtrl results_;
    CComboBox kind_, type_;
    CDateTimeCtrl startDate_, endDate_, startTime_, endTime_;
};
