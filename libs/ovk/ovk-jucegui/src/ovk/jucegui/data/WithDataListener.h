/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <unordered_set>

namespace ovk::jucegui::data
{
/**
 * Lets a source tell the editors showing it that it is going away. The sets hold plain
 * pointers and own nothing. Message thread only.
 */
template <typename T> struct WithDataListener
{
    struct DataListener
    {
        virtual ~DataListener() = default;
        /** The value changed: repaint. */
        virtual void dataChanged() = 0;
        /** The source is being destroyed: drop every reference to it. */
        virtual void sourceVanished(T *source) = 0;
    };

    WithDataListener() = default;
    WithDataListener(const WithDataListener &) = delete;
    WithDataListener &operator=(const WithDataListener &) = delete;

    /** Ignored while the source notifies its vanishing, so the set is never changed mid-walk. */
    void attachEditor(DataListener &l)
    {
        if (!vanishing)
            editorListeners.insert(&l);
    }
    void detachEditor(DataListener &l)
    {
        if (!vanishing)
            editorListeners.erase(&l);
    }

    bool vanishing{false};
    std::unordered_set<DataListener *> editorListeners;
    std::unordered_set<DataListener *> dataSideListeners;

  protected:
    ~WithDataListener() = default;

    /** Called by the source's own destructor, after every derived part is gone. */
    void notifyVanishing(T *self)
    {
        vanishing = true;
        for (auto *l : editorListeners)
            l->sourceVanished(self);
        vanishing = false;
        dataSideListeners.clear();
        editorListeners.clear();
    }
};
} // namespace ovk::jucegui::data
