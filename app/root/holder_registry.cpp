// SPDX-License-Identifier: MIT
#include "holder_registry.h"

#include <QQmlEngine>

#include <cstring>

HolderRegistry::~HolderRegistry()
{
    for (auto it = m_creationOrder.rbegin(); it != m_creationOrder.rend(); ++it) {
        if ((*it)->dispose)
            delete (*it)->instance;
    }
}

QObject *HolderRegistry::lookup(const char *className)
{
    for (Entry &e : m_entries) {
        if (std::strcmp(e.className, className) != 0)
            continue;
        if (!e.instance) {
            e.instance = e.crear();
            // The root owns its holders; views must never collect them.
            QQmlEngine::setObjectOwnership(e.instance, QQmlEngine::CppOwnership);
            m_creationOrder.push_back(&e);
            m_created.append(QString::fromLatin1(className));
        }
        return e.instance;
    }
    return nullptr;
}
