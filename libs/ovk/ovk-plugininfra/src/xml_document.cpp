/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/plugininfra/xml_document.h"

#include <fstream>
#include <vector>

namespace ovk::plugininfra::xml
{
namespace fs = std::filesystem;

bool loadFile(TiXmlDocument &doc, const fs::path &path, TiXmlEncoding encoding)
{
    // Clearing first means a failed load leaves no nodes or error from an earlier one; the
    // document's name becomes the path.
    doc.Clear();
    doc.ClearError();
    doc.SetValue(path.string().c_str());

    std::error_code ec;
    // Missing or empty files, or ones whose size cannot be read, return here before any open, with
    // no error set.
    auto size = fs::file_size(path, ec);
    if (ec || size == 0)
        return false;

    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
    {
        doc.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }

    // One extra zero byte ends the buffer, because Parse reads a terminated string.
    std::vector<char> buffer(size + 1, 0);
    in.read(buffer.data(), (std::streamsize)size);
    // A short read, such as when the file shrank after its size was taken, returns false without
    // parsing.
    if ((uintmax_t)in.gcount() != size)
        return false;

    doc.Parse(buffer.data(), nullptr, encoding);
    return !doc.Error();
}

bool saveFile(const TiXmlDocument &doc, const fs::path &path)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out.is_open())
        return false;
    out << doc;
    return true;
}
} // namespace ovk::plugininfra::xml
