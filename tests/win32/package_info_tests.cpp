// SPDX-License-Identifier: MIT
// The version block as the program carries it (this test program links the same resources) and
// the package information read from it.
#include "harness.h"
#include "package_info.h"

#include <windows.h>

#include <cstring>
#include <vector>

// Checks the version text split on plain strings, then reads the resources of the running
// executable: the version strings, the fixed version numbers, the icon and the manifest. The
// package functions are called for the strings, while the other resources are read through the
// Windows API directly. The expected values are literals, so a new release number has to be
// changed here as well as in the resources.
TEST(product_version_splits_at_plus)
{
    struct Row {
        const char *text;
        const char *version;
        const char *build;
    };
    // A missing plus and a trailing plus both give an empty build number, so callers cannot tell
    // the two apart.
    const Row rows[] = {
        { "1.0.2+13", "1.0.2", "13" },
        { "1.0.2", "1.0.2", "" },
        { "1.0.2+", "1.0.2", "" },
        { "1.0.2+13+x", "1.0.2", "13" }, // only the second piece is the build
        { "", "", "" },
    };
    for (const Row &row : rows) {
        const VersionParts parts = SplitProductVersion(row.text);
        CHECK_EQ(parts.version, std::string(row.version));
        CHECK_EQ(parts.buildNumber, std::string(row.build));
    }
}

TEST(package_info_reads_the_running_programs_version_block)
{
    const PackageInfo info = ReadPackageInfo();
    CHECK_EQ(info.version + "+" + info.buildNumber, std::string("1.0.2+13"));
    CHECK_EQ(info.buildNumber, std::string("13"));
    CHECK_EQ(info.appName, std::string("Vecinara"));
    CHECK_EQ(info.packageName, std::string("vecinara_app"));
}

TEST(version_block_holds_the_release_strings_and_numbers)
{
    struct Row {
        const wchar_t *name;
        const char *expected;
    };
    // The expected texts are UTF-8: \xC3\xB3 is one accented o, and the escape ends there because
    // n is not a hex digit.
    const Row rows[] = {
        { L"FileVersion", "1.0.2+13" },
        { L"ProductVersion", "1.0.2+13" },
        { L"FileDescription", "Vecinara - Gesti\xC3\xB3n de Comunidades" },
        { L"ProductName", "Vecinara" },
        { L"CompanyName", "Vecinara" },
        { L"InternalName", "vecinara_app" },
        { L"OriginalFilename", "vecinara_app.exe" },
    };
    for (const Row &row : rows)
        CHECK_EQ(ReadVersionString(row.name), std::string(row.expected));

    // The fixed part: 1.0.2.13 for file and product, and language 1033.
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    DWORD ignored = 0;
    // A size of 0 means that no version block was found; the vector is then empty and the steps
    // below report a failure instead of reading it.
    std::vector<unsigned char> block(GetFileVersionInfoSizeW(path, &ignored));
    CHECK(!block.empty()
        && GetFileVersionInfoW(path, 0, static_cast<DWORD>(block.size()), block.data()));
    void *value = nullptr;
    UINT length = 0;
    // The root query yields a pointer into block, so block must outlive every use of value.
    if (!block.empty() && VerQueryValueW(block.data(), L"\\", &value, &length)) {
        const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(value);
        // Each number packs two 16-bit parts, high part first: 0x00010000 is 1 and 0, 0x0002000D
        // is 2 and 13, together 1.0.2.13.
        CHECK_EQ(fixed->dwFileVersionMS, 0x00010000ul);
        CHECK_EQ(fixed->dwFileVersionLS, 0x0002000Dul);
        CHECK_EQ(fixed->dwProductVersionMS, 0x00010000ul);
        CHECK_EQ(fixed->dwProductVersionLS, 0x0002000Dul);
    } else {
        // A string literal is never null, so its negation is false: the check fails and prints the
        // text as its reason.
        CHECK(!"no fixed version information");
    }
    if (!block.empty()
        && VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length)) {
        // The entry holds pairs of language and code page; only the first language is compared.
        CHECK_EQ(static_cast<const WORD *>(value)[0], WORD { 1033 });
    } else {
        CHECK(!"no translation entry");
    }
}

namespace {
#pragma pack(push, 2)
// Packing to 2 keeps this at 14 bytes, as stored in the resource. Default alignment would pad it
// to 16 and move the first entry of the directory from offset 6 to 8.
struct IconDirectoryEntry {
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    WORD id;
};
// The array stands for count entries in a row; one is declared because the test expects one.
struct IconDirectory {
    WORD reserved;
    WORD type;
    WORD count;
    IconDirectoryEntry entries[1];
};
#pragma pack(pop)

// Looks in the running executable. The result points into the loaded module and is not freed; when
// nothing is found it is null and size is left untouched.
const void *Resource(const wchar_t *type, int id, DWORD *size)
{
    const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), type);
    if (!found)
        return nullptr;
    *size = SizeofResource(nullptr, found);
    return LockResource(LoadResource(nullptr, found));
}
} // namespace

TEST(icon_101_is_one_48_pixel_32_bit_png)
{
    DWORD size = 0;
    const auto *group = static_cast<const IconDirectory *>(Resource(RT_GROUP_ICON, 101, &size));
    CHECK(group != nullptr);
    // CHECK does not leave the case, so the return is what prevents a read through null.
    if (!group)
        return;
    CHECK_EQ(group->count, WORD { 1 });
    CHECK_EQ(group->entries[0].width, BYTE { 48 });
    CHECK_EQ(group->entries[0].height, BYTE { 48 });
    CHECK_EQ(group->entries[0].bitCount, WORD { 32 });
    DWORD imageSize = 0;
    // In a group resource the entry names its image by resource id, so the image needs a second
    // lookup.
    const auto *image
        = static_cast<const unsigned char *>(Resource(RT_ICON, group->entries[0].id, &imageSize));
    // The size is tested before memcmp so that the eight signature bytes are not read past the end
    // of a shorter image.
    CHECK(image != nullptr && imageSize > 8 && std::memcmp(image, "\x89PNG\r\n\x1a\n", 8) == 0);
}

TEST(manifest_asks_for_invoker_per_monitor_v2_and_windows_10)
{
    DWORD size = 0;
    const auto *manifest = static_cast<const char *>(Resource(RT_MANIFEST, 1, &size));
    CHECK(manifest != nullptr);
    if (!manifest)
        return;
    // Resource bytes carry no terminating zero, so the length must be passed.
    const std::string text(manifest, size);
    CHECK(text.find("level=\"asInvoker\"") != std::string::npos);
    CHECK(text.find("uiAccess=\"false\"") != std::string::npos);
    // The angle brackets demand this exact element text; a list such as "PerMonitorV2, PerMonitor"
    // would not match.
    CHECK(text.find(">PerMonitorV2<") != std::string::npos);
    CHECK(text.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}") != std::string::npos);
}
