#include "assets/file_lookup.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <vector>

bool IsRegularFile(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

namespace {
// One remembered directory listing. A texture set probes up to fifteen names per face group,
// most of them absent, so listings are kept and read again only when the directory changed.
struct DirectoryListing {
    std::string directory;
    timespec modified{};
    timespec listedAt{};
    std::vector<std::string> names;   // sorted, so the first case-insensitive match is stable
};

constexpr int kListings = 8;

struct ListingCache {
    std::mutex lock;
    std::array<DirectoryListing, kListings> listings;
    int next = 0;   // slot replaced next, round robin
};

ListingCache& Cache() {
    static ListingCache cache;
    return cache;
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// File-system timestamps come from a coarse clock: a listing taken within a second of the
// directory's last change may have missed a file created in the same tick, so it is not trusted.
bool ListingCurrent(const DirectoryListing& listing, const timespec& modified) {
    return SameTime(listing.modified, modified) && listing.listedAt.tv_sec > modified.tv_sec + 1;
}

bool ReadListing(const std::string& directory, DirectoryListing& listing) {
    DIR* dir = opendir(directory.c_str());
    if (!dir) return false;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    listing.names = std::move(names);
    return true;
}

// Spelling on disk of the regular file in `directory` whose name equals `name` ignoring case.
bool MatchIgnoringCase(const std::string& directory, const std::string& name, std::string& match) {
    struct stat info;
    if (stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    ListingCache& cache = Cache();
    std::lock_guard<std::mutex> guard(cache.lock);
    DirectoryListing* listing = nullptr;
    for (DirectoryListing& candidate : cache.listings)
        if (candidate.directory == directory) listing = &candidate;
    if (!listing || !ListingCurrent(*listing, info.st_mtim)) {
        if (!listing) {
            listing = &cache.listings[cache.next];
            cache.next = (cache.next + 1) % kListings;
        }
        listing->directory = directory;
        listing->modified = info.st_mtim;
        clock_gettime(CLOCK_REALTIME, &listing->listedAt);
        if (!ReadListing(directory, *listing)) {
            listing->directory.clear();
            return false;
        }
    }
    for (const std::string& candidate : listing->names) {
        if (strcasecmp(candidate.c_str(), name.c_str()) != 0) continue;
        if (!IsRegularFile(directory + candidate)) continue;
        match = candidate;
        return true;
    }
    return false;
}
}

void ForgetListing(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
    ListingCache& cache = Cache();
    std::lock_guard<std::mutex> guard(cache.lock);
    for (DirectoryListing& listing : cache.listings)
        if (listing.directory == directory) listing.directory.clear();
}

bool FindDataFile(const std::string& path, std::string& found) {
    if (IsRegularFile(path)) {
        found = path;
        return true;
    }
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return false;
    std::string match;
    if (!MatchIgnoringCase(directory, name, match)) return false;
    found = slash == std::string::npos ? match : directory + match;
    return true;
}
