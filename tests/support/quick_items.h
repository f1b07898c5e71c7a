// SPDX-License-Identifier: MIT
#pragma once

#include <QQuickItem>

// The item of that object name in the visual tree below `from`: items made by loaders and
// repeaters hang there, not always below in the object tree.
inline QQuickItem *findItem(QQuickItem *from, const QString &name)
{
    if (!from)
        return nullptr;
    if (from->objectName() == name)
        return from;
    const QList<QQuickItem *> children = from->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}
