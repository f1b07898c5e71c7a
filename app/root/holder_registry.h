// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <vector>

// The root's shared state holders: registered in order with a creation function, created on
// their first lookup, and disposed (newest first) with the registry.
class HolderRegistry {
public:
    HolderRegistry() = default;
    HolderRegistry(const HolderRegistry &) = delete;
    HolderRegistry &operator=(const HolderRegistry &) = delete;
    ~HolderRegistry();

    // `dispose` false hands out an object owned elsewhere (a class's shared instance).
    template<typename T>
    void registrar(std::function<T *()> crear, bool dispose = true)
    {
        m_entries.push_back({T::staticMetaObject.className(), [crear] { return static_cast<QObject *>(crear()); },
                             nullptr, dispose});
    }

    template<typename T>
    T *buscar()
    {
        return static_cast<T *>(lookup(T::staticMetaObject.className()));
    }

    // Class names of the holders created so far, in creation order.
    [[nodiscard]] QStringList creados() const { return m_created; }

private:
    struct Entry {
        const char *className;
        std::function<QObject *()> crear;
        QObject *instance;
        bool dispose;
    };
    QObject *lookup(const char *className);

    std::vector<Entry> m_entries;
    std::vector<std::size_t> m_creationOrder; // indices: registering later must not move them
    QStringList m_created;
};
