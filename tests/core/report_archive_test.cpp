// "导出报告": the archive holds the chosen days, their pictures, the settings
// without the notification address, and nothing of the address anywhere.
#include "core/report_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <map>

#include "core/text_codec.h"

namespace fs = std::filesystem;

namespace {

// The fixture plants this both in a journal line and in the settings, the two places it must be
// removed from.
const std::string kSecret = "https://hooks.example.org/send?token=s3cret";

// Makes the parent folders as well, so the fixture can write nested paths in any order.
void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Returns the content by entry name. An archive that cannot be opened gives an empty map, which
// then fails the caller's checks on names or size.
std::map<std::string, std::string> readZip(const std::string& path) {
    std::map<std::string, std::string> out;
    // The reader gives names in the locale's charset: UTF-8 here, as a
    // player's desktop has it.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    if (archive_read_open_filename(a, path.c_str(), 10240) != ARCHIVE_OK) {
        archive_read_free(a);
        return out;
    }
    archive_entry* entry;
    // A name that the C locale cannot convert comes with a warning: its bytes
    // are still there.
    int status;
    // The loop ends at the end of the archive and also at a real error, so a damaged archive shows
    // up as missing entries.
    while ((status = archive_read_next_header(a, &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN) {
        std::string bytes;
        char buffer[4096];
        la_ssize_t n;
        while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
        const char* name = archive_entry_pathname_utf8(entry);
        // The UTF-8 form is null when the name cannot be converted, so the raw name is tried next.
        // The placeholder below is needed because a std::string must not be built from a null
        // pointer.
        if (name == nullptr) name = archive_entry_pathname(entry);
        out[name == nullptr ? "(no name)" : name] = bytes;
    }
    archive_read_free(a);
    return out;
}

class ReportArchive : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("report-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        write(
            dir / "logs/journal-2027-01-03.log",
            "2027-01-03 08:00:00.000\tstart\t挂机辅助\treason=menu\n"
            "2027-01-03 08:20:00.000\twatchdog\t卡住\tpicture=2027-01-03_082000000_watchdog.png\n");
        write(dir / "logs/2027-01-03_082000000_watchdog.png", "PNG-of-the-3rd");
        // Three lines for three rules: the address inside a text, a picture that lies beside the
        // journal, and a picture path that climbs out of the logs folder.
        write(dir / "logs/journal-2027-01-04.log",
              "2027-01-04 09:00:00.000\tnotify\t发送失败 " + kSecret +
                  "\n"
                  "2027-01-04 09:01:00.000\tpage\t失败\tpicture=2027-01-04_090100000_page.png\n"
                  "2027-01-04 09:02:00.000\tpage\t失败\tpicture=../../Config.ini\n");
        write(dir / "logs/2027-01-04_090100000_page.png", "PNG-of-the-4th");
        write(dir / "logs/2027-01-02_070000000_page.png", "PNG-of-a-day-not-chosen");
        const std::string ini = "[配置]\r\n通知网址=" + kSecret + "\r\n桌面通知=真\r\n";
        // The settings file is in GBK with CRLF line ends, so taking a line out has to leave the
        // encoding and the other line ends intact.
        write(dir / "Config.ini", utf8ToGbk(ini).value());
        write(dir / "Plugin/布局修改.json", "{\"common.close-button\":{}}");
    }
    void TearDown() override { fs::remove_all(dir); }

    // "Plugin/none" does not exist on purpose: an extra file that is missing must be left out
    // without failing the report.
    ReportRequest request(std::vector<std::string> days) const {
        return ReportRequest{dir.string(),
                             std::move(days),
                             {"Plugin/布局修改.json", "Plugin/none"},
                             kSecret,
                             (dir / "report.zip").string()};
    }

    fs::path dir;
};

TEST_F(ReportArchive, HoldsTheChosenDaysTheirPicturesTheSettingsAndTheUsersData) {
    const ReportResult result = writeReport(request({"2027-01-03"}));
    ASSERT_TRUE(result.ok) << result.error;
    const auto zip = readZip((dir / "report.zip").string());
    std::vector<std::string> names;
    for (const auto& [name, bytes] : zip) names.push_back(name);
    // The map sorts by name, so this list says nothing about the order inside the archive. It does
    // show that the pictures of the other days stayed out.
    EXPECT_EQ(names, (std::vector<std::string>{"Config.ini", "Plugin/布局修改.json",
                                               "logs/2027-01-03_082000000_watchdog.png",
                                               "logs/journal-2027-01-03.log"}));
    EXPECT_EQ(zip.at("logs/2027-01-03_082000000_watchdog.png"), "PNG-of-the-3rd");
    const std::string ini = gbkToUtf8(zip.at("Config.ini")).value();
    // The address line is gone as a whole, key included, and its neighbours are unchanged.
    EXPECT_EQ(ini, "[配置]\r\n桌面通知=真\r\n");
}

TEST_F(ReportArchive, TheAddressAppearsNowhereAndLinesNamePicturesBesideTheJournalOnly) {
    // The last day has no journal and is passed over without an error.
    const ReportResult result = writeReport(request({"2027-01-03", "2027-01-04", "2026-01-01"}));
    ASSERT_TRUE(result.ok) << result.error;
    const auto zip = readZip((dir / "report.zip").string());
    // The settings, one plugin file, two journals and two pictures. The path that climbs out of
    // the logs folder adds no entry.
    EXPECT_EQ(zip.size(), 6u);
    EXPECT_EQ(zip.count("logs/2027-01-02_070000000_page.png"), 0u);
    for (const auto& [name, bytes] : zip) {
        // Token and host are searched for separately, so an address that was only partly hidden
        // would still be noticed.
        EXPECT_EQ(bytes.find("s3cret"), std::string::npos) << name;
        EXPECT_EQ(bytes.find("hooks.example.org"), std::string::npos) << name;
    }
    // The journal line itself stays in the report; only the address within it is replaced.
    EXPECT_NE(zip.at("logs/journal-2027-01-04.log").find("发送失败 （已隐去）"), std::string::npos);
}

TEST_F(ReportArchive, AFailureLeavesNoArchiveAndNothingHalfWritten) {
    ReportRequest bad = request({"2027-01-03"});
    bad.target = (dir / "no-such-folder/report.zip").string();
    const ReportResult result = writeReport(bad);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    // The target's folder must not be created either.
    EXPECT_FALSE(fs::exists(dir / "no-such-folder"));

    // Nothing to send at all.
    fs::remove(dir / "Config.ini");
    // With no journal for that day, no settings and no extra files there is nothing to pack. That
    // counts as a failure, and no empty archive may be left behind.
    ReportRequest empty = request({"2026-01-01"});
    empty.extraFiles.clear();
    EXPECT_FALSE(writeReport(empty).ok);
    EXPECT_FALSE(fs::exists(dir / "report.zip"));
}

TEST_F(ReportArchive, TheDaysOfTheJournalNewestFirst) {
    // The name fits the journal pattern except for the date, so it must not be listed as a day.
    write(dir / "logs/journal-bad.log", "");
    EXPECT_EQ(journalDays(dir.string()), (std::vector<std::string>{"2027-01-04", "2027-01-03"}));
}

}  // namespace
