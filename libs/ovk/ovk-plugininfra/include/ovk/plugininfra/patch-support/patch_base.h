/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include <tinyxml.h>

#include "ovk/plugininfra/patch-support/patch_text_support.h"
#include "ovk/plugininfra/patch-support/xml_numbers.h"

namespace ovk::plugininfra::patch_support
{
/**
 * The base of a patch: all parameters in host order, an index by id, the dirty flag,
 * and the patch text writer and reader.
 *
 * PatchT derives from this base and provides `char name[256]`,
 * `float migrateParamValueFromVersion(ParamT *, float, uint32_t)` and
 * `void migratePatchFromVersion(uint32_t)`. ParamT has a float-like `value` (each access
 * whole) and a `meta` description with `id`, `name`, `type`, `minVal`, `maxVal`, `defaultVal`.
 *
 * No locks: while the text is written another thread may change parameter values, nothing
 * else; while it is read, nothing at all. Neither writer nor reader throws.
 */
template <typename PatchT, typename ParamT> struct PatchBase
{
    /** Modified since it was loaded or saved. */
    bool dirty{false};
    /** Every parameter in host order once construction ends; never reordered afterwards. */
    std::vector<const ParamT *> params;
    /** Writable access by id; the first parameter registered under an id keeps it. */
    std::unordered_map<uint32_t, ParamT *> paramMap;

    /** Run by the readers before a text is applied. */
    std::function<void(PatchT &)> resetHook;
    /** Adds the patch's own elements to the "patch" element. */
    std::function<void(TiXmlElement &)> extraWriter;
    /** Reads those elements back, given the "patch" element and the text's version. */
    std::function<void(TiXmlElement *, uint32_t)> extraReader;

    static constexpr const char *patchId{"org.quorvel.plen-na"};
    static constexpr int currentVersion{3};
    /**
     * A patch nests three elements deep; a text nested deeper than this is refused
     * whole, since the XML parser would follow it down its stack.
     */
    static constexpr size_t maxDepth{32};
    /** Bytes; far beyond any patch (about 6 kB), so a longer text is refused whole. */
    static constexpr size_t maxTextBytes{16 * 1024 * 1024};

    /** Appends p to the list and indexes it by id; construction only. */
    void pushSingleParam(ParamT *p)
    {
        params.push_back(p);
        auto [it, added] = paramMap.emplace(p->meta.id, p);
        if (added)
            return;
        complain(__FILE__, __LINE__, "Duplicate param id " + std::to_string(p->meta.id));
        complain(__FILE__, __LINE__, " - New Param   : '" + p->meta.name + "'");
        complain(__FILE__, __LINE__, " - Other Param : '" + it->second->meta.name + "'");
    }

    /** The patch text (current version), printed compactly. */
    std::string toState() const
    {
        auto *patch = new TiXmlElement("patch");
        patch->SetAttribute("id", patchId);
        patch->SetAttribute("version", currentVersion);
        patch->SetAttribute("name", self().name);

        auto *paramsEl = new TiXmlElement("params");
        for (const auto *p : params)
        {
            auto *pe = new TiXmlElement("p");
            pe->SetAttribute("id", static_cast<int>(p->meta.id));
            setFloatAttribute(*pe, "v", p->value);
            paramsEl->LinkEndChild(pe);
        }
        patch->LinkEndChild(paramsEl);

        if (extraWriter)
            extraWriter(*patch);

        TiXmlDocument doc;
        doc.LinkEndChild(patch);
        TiXmlPrinter printer;
        printer.SetStreamPrinting();
        doc.Accept(&printer);
        return printer.Str();
    }

    /** Sets the patch name, cut to at most 255 bytes at a UTF-8 character boundary. */
    void setName(const char *n)
    {
        auto &name = self().name;
        std::memset(name, 0, sizeof(name));
        auto len = utf8PrefixLength(n, sizeof(name) - 1);
        std::memcpy(name, n, len);
    }

    /**
     * Resets the patch and applies the text leniently: whatever could be read is
     * applied even when the text is rejected, so a text cut short still yields the
     * values before the cut. Values are clamped into their ranges (integer parameters
     * rounded); unusable values (missing, not a number, not finite) are reported and
     * skipped. Complaints go to standard error.
     *
     * A text that is no well-formed XML (cut short above all, where every parameter
     * after the cut would silently fall back to its default) is rejected as Malformed
     * once read; a well-formed patch that lacks parameters, as older versions' do, is
     * accepted with those at their defaults. Callers that must not lose the user's
     * sound read into a patch of their own and keep it only when Accepted.
     */
    StateReadResult fromState(const std::string &text)
    {
        auto &patch = self();
        dirty = false;
        for (auto *p : params)
            mut(p)->value = p->meta.defaultVal;
        setName("Init");
        if (resetHook)
            resetHook(patch);

        auto result = readInto(patch, text);
        for (auto *p : params)
            mut(p)->value = clampIntoRange(*p, p->value);
        return result;
    }

  private:
    PatchT &self() { return static_cast<PatchT &>(*this); }
    const PatchT &self() const { return static_cast<const PatchT &>(*this); }
    // The list hands out read-only pointers, but the patch owns its parameters.
    static ParamT *mut(const ParamT *p) { return const_cast<ParamT *>(p); }

    static float clampIntoRange(const ParamT &p, float v)
    {
        if (p.meta.type == decltype(p.meta)::INT)
            v = std::round(v);
        return std::clamp(v, p.meta.minVal, p.meta.maxVal);
    }

    StateReadResult readInto(PatchT &patch, const std::string &text)
    {
        if (text.size() > maxTextBytes)
        {
            complain(__FILE__, __LINE__, "Patch text too long");
            return StateReadResult::TooLong;
        }
        const auto elements = elementsWithinDepth(text, maxDepth);
        if (!elements)
        {
            complain(__FILE__, __LINE__, "Patch text nested too deeply");
            return StateReadResult::TooDeep;
        }
        // What the parser built before a fault is read all the same (the verdict
        // comes last), so the patch holds as much of the text as there is.
        TiXmlDocument doc;
        doc.Parse(elements->c_str());

        auto *patchEl = doc.FirstChildElement("patch");
        if (!patchEl)
        {
            complain(__FILE__, __LINE__, "No Patch Element");
            return StateReadResult::NoPatchElement;
        }

        const char *id = patchEl->Attribute("id");
        if (!id || std::strcmp(id, patchId) != 0)
        {
            complain(__FILE__, __LINE__, "Wrong ID in patch file");
            return StateReadResult::WrongId;
        }

        int versionRead{0};
        if (patchEl->QueryIntAttribute("version", &versionRead) != TIXML_SUCCESS)
        {
            complain(__FILE__, __LINE__, "No Version in Patch");
            return StateReadResult::NoVersion;
        }
        auto version = static_cast<uint32_t>(versionRead);

        if (const char *n = patchEl->Attribute("name"))
            setName(n);

        auto *paramsEl = patchEl->FirstChildElement("params");
        if (!paramsEl)
        {
            complain(__FILE__, __LINE__, "No Params Element");
            return StateReadResult::NoParams;
        }

        for (auto *pe = paramsEl->FirstChildElement("p"); pe; pe = pe->NextSiblingElement("p"))
        {
            int pid{0};
            double v{0};
            if (pe->QueryIntAttribute("id", &pid) != TIXML_SUCCESS ||
                queryDoubleAttribute(*pe, "v", &v) != TIXML_SUCCESS || !(std::fabs(v) <= FLT_MAX))
            {
                complain(__FILE__, __LINE__, " Par missing id or value");
                continue;
            }
            auto it = paramMap.find(static_cast<uint32_t>(pid));
            if (it == paramMap.end())
                continue;
            auto *par = it->second;
            par->value = patch.migrateParamValueFromVersion(par, static_cast<float>(v), version);
        }

        if (extraReader)
            extraReader(patchEl, version);
        if (version != static_cast<uint32_t>(currentVersion))
            patch.migratePatchFromVersion(version);

        // The parser reports an element left open at the end of the text as an error
        // of its own (checked for every cut of a patch in the tests), so a text cut
        // short anywhere lands here.
        if (doc.Error())
        {
            complain(__FILE__, __LINE__, toString(StateReadResult::Malformed));
            return StateReadResult::Malformed;
        }
        return StateReadResult::Accepted;
    }
};
} // namespace ovk::plugininfra::patch_support
