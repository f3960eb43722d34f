#pragma once

#include <string>
#include <vector>

// "导出报告": one zip archive to send to whoever helps, with the chosen days'
// journals, the pictures those days name, Config.ini without the
// notification address, and the user's own data files they name (the layout
// changes). The notification address may hold the user's token: it is left
// out of Config.ini and replaced wherever else it might stand.
struct ReportRequest {
    std::string runDir;
    // "YYYY-MM-DD"; a day without a journal file is left out.
    std::vector<std::string> days;
    // Files of the run directory to add when they exist, by relative path.
    std::vector<std::string> extraFiles;
    // Text that must not appear in the archive (the notification address).
    std::string secret;
    // The archive to write; made under a temporary name and renamed, so a
    // failure leaves no half-written archive.
    std::string target;
};

struct ReportResult {
    bool ok = false;
    std::string error;                 // for the user, in Chinese
    std::vector<std::string> entries;  // the archive's entry names, in order
};

ReportResult writeReport(const ReportRequest& request);

// The days that have a journal file in logs/, newest first.
std::vector<std::string> journalDays(const std::string& runDir);

// Config.ini's bytes without its "通知网址" lines (GBK or UTF-8 on disk).
std::string withoutNotificationAddress(const std::string& iniBytes);
