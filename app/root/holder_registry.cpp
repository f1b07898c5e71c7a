// SPDX-License-Identifier: MIT
#include "holder_registry.h"

#include <QQmlEngine>

#include <cstring>

// Creates a holder at the first lookup of its class name and returns that same instance
// afterwards; on destruction, holders registered as owned elsewhere are left alone.
HolderRegistry::~HolderRegistry()
{
    for (auto it = m_creationOrder.rbegin(); it != m_creationOrder.rend(); ++it) {
        if (m_entries[*it].dispose)
            delete m_entries[*it].instance;
    }
}

QObject *HolderRegistry::lookup(const char *className)
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        Entry &e = m_entries[i];
        if (std::strcmp(e.className, className) != 0)
            continue;
        if (!e.instance) {
            e.instance = e.crear();
            // The root owns its holders; views must never collect them.
            QQmlEngine::setObjectOwnership(e.instance, QQmlEngine::CppOwnership);
            // Recorded once crear() has returned, so a holder looked up inside it comes earlier in
            // the order and is deleted later.
            m_creationOrder.push_back(i);
            m_created.append(QString::fromLatin1(className));
        }
        return e.instance;
    }
    return nullptr;
}
