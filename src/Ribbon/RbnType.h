// Ribbon handler base: owns one rendered card side and turns it into the ribbon's panels.
#pragma once

#include <string>

#include "Command/CmdTypes.h"
#include "Image/ximage.h"
#include "Job/JobInfo.h"

class CmdHandler;

class RbnType {
public:
    // Takes ownership of `page`.
    RbnType(JobInfo const& info, xImage* page);
    virtual ~RbnType();
    RbnType(const RbnType&) = delete;
    RbnType& operator=(const RbnType&) = delete;

    virtual bool CreatePage();
    // Builds the special-panel bitmaps from their mask files; the argument is unused.
    virtual bool CombiMask(xImage* mask);
    virtual bool SendOnePage() = 0;
    virtual bool SendSplitFirstPart();
    virtual bool SendSplitSecondPart();
    virtual bool CreateNormalPage();
    virtual bool CreateMonoPage();
    virtual bool PrintK();
    virtual bool PrintK(tagXRECT const& rect);
    virtual bool PrintYMC();
    virtual bool PrintYMC(tagXRECT const& rect);

    bool ExtractK(const char* maskPath);
    bool ExtractYMC();
    // True when one of the Y, M, C, K planes carries ink.
    bool SideVaild();
    // True for a null plane, an empty one, or one whose bytes are all 0.
    static bool IsWhite(xImage* plane);
    void SetJobInfo(JobInfo const& info);
    bool YMCToOutputSize();
    bool KToOutputSize();
    // Loads a special-panel mask and brings it to the page's size, grey and row order.
    bool GetFormatMask(const std::string& path, xImage& mask);
    bool ColorTransform();
    void SetCmdHandler(CmdHandler* handler);

protected:
    xImage* m_pxImage;
    xImage m_imgY;
    xImage m_imgM;
    xImage m_imgC;
    xImage m_imgK;
    JobInfo m_jobInfo;
    CmdHandler* m_pCmdHandler;
    int m_printType;
};
