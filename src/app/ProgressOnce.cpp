/*
 * Prints or replaces the progress in the data folder's store without building a game. A given code
 * is decoded first, then the store is opened and checked for use elsewhere, and only then is the
 * progress printed or written.
 */
#include <ostream>
#include <sstream>
#include <variant>

#include "app/ProgressCommands.h"
#include "game/ProgressCode.h"
#include "platform/SqlitePrefs.h"

namespace surati {

int progressCodeOnce(const Options& options, const std::optional<std::string>& code,
                     std::ostream& out, std::ostream& err) {
    // A code is read before the store is opened: a refused one changes nothing.
    Progress imported;
    if (code) {
        auto read = readProgressCode(*code);
        if (const std::string* why = std::get_if<std::string>(&read)) {
            err << "surati: " << *why << '\n';
            return 2;
        }
        imported = std::get<Progress>(read);
    }
    std::unique_ptr<platform::SqlitePrefs> store = platform::SqlitePrefs::open(
        options.dataDir ? *options.dataDir : platform::defaultDataDir(), err);
    if (store->inUseElsewhere()) return 1;
    // Printing only reads, so it comes before the check that the store can keep changes.
    if (!code) {
        out << progressCode(storedProgress(*store)) << '\n';
        return 0;
    }
    if (!store->durable()) {
        err << "surati: the progress cannot be stored here; nothing was imported\n";
        return 1;
    }
    importProgress(*store, imported);
    // Changes still pending did not reach the disk, so the import counts as failed.
    if (store->pendingChanges()) {
        err << "surati: the disk refused the imported progress; nothing was imported\n";
        return 1;
    }
    out << "imported " << progressSummary(imported) << '\n';
    return 0;
}

}  // namespace surati
