// SPDX-License-Identifier: MIT
#pragma once

#include "platform.h"
#include "preferences_store.h"

#include <QTextStream>

#include <functional>
#include <memory>

// The program's platform services, registered once before the application starts. Tests put
// their own implementation in place before the registration, which then keeps it.
namespace Services {

template<typename T>
class Slot {
public:
    static T *get() { return storage().get(); }
    static void set(std::unique_ptr<T> instance) { storage() = std::move(instance); }
    static void reset() { storage().reset(); }

private:
    // Defined once, by the library that owns the service (VECINARA_SERVICE_SLOT), so that every
    // module of the program, loaded early or late, shares the one instance.
    static std::unique_ptr<T> &storage();
};

inline PreferencesStore *preferences() { return Slot<PreferencesStore>::get(); }
inline PackageInfo *packageInfo() { return Slot<PackageInfo>::get(); }
inline ExternalBrowser *externalBrowser() { return Slot<ExternalBrowser>::get(); }
inline StandardFolders *standardFolders() { return Slot<StandardFolders>::get(); }
inline Clock *clock() { return Slot<Clock>::get(); }
inline ProcessLauncher *processLauncher() { return Slot<ProcessLauncher>::get(); }

// One registration: a name for the report and a step that installs the service or throws.
struct Registration {
    const char *name;
    std::function<void()> install;
};

// Runs each registration on its own; one that fails prints "<name>: <error>" on `out` and the
// next one follows. Answers how many failed.
int registerEach(const std::vector<Registration> &registrations, QTextStream &out);

// Registers the real services that are not registered yet.
void registerPlatformServices();

// Fills a slot only when it is empty, so a test's fake survives the registration.
template<typename T, typename Make>
void provide(Make make)
{
    if (!Slot<T>::get())
        Slot<T>::set(make());
}

} // namespace Services

// Beside the declaration of service T: announces that its storage is defined elsewhere.
#define VECINARA_DECLARE_SERVICE_SLOT(T)                                                          \
    template<>                                                                                    \
    std::unique_ptr<T> &Services::Slot<T>::storage();

// In one source file of the library that owns service T: its one storage in the process.
#define VECINARA_SERVICE_SLOT(T)                                                                  \
    template<>                                                                                    \
    std::unique_ptr<T> &Services::Slot<T>::storage()                                              \
    {                                                                                             \
        static std::unique_ptr<T> instance;                                                       \
        return instance;                                                                          \
    }

VECINARA_DECLARE_SERVICE_SLOT(PreferencesStore)
VECINARA_DECLARE_SERVICE_SLOT(PackageInfo)
VECINARA_DECLARE_SERVICE_SLOT(ExternalBrowser)
VECINARA_DECLARE_SERVICE_SLOT(StandardFolders)
VECINARA_DECLARE_SERVICE_SLOT(Clock)
VECINARA_DECLARE_SERVICE_SLOT(ProcessLauncher)
