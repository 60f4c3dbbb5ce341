/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <algorithm>

#include "ovk/plugininfra/log.h"

#include "ui/plugin-editor.h"
#include "ui/preset-data-binding.h"

namespace quorvel::plenna::ui
{
namespace
{
constexpr const char *patchPattern = "*.plenx";

juce::File fileFor(const std::filesystem::path &p)
{
    return juce::File(juce::String::fromUTF8(p.string().c_str()));
}

std::filesystem::path pathOf(const juce::File &f)
{
    // Linux paths are bytes; JUCE gives them back as UTF-8.
    return std::filesystem::path(f.getFullPathName().toStdString());
}

/** The patch name as one file-name component: no separators, no leading dots or blanks. */
std::string safeFileStem(std::string name)
{
    std::replace(name.begin(), name.end(), '/', '_');
    const auto first = name.find_first_not_of(". ");
    return first == std::string::npos ? std::string() : name.substr(first);
}
} // namespace

juce::File PluginEditor::proposedSaveLocation(const std::filesystem::path &patchesPath,
                                              const std::filesystem::path &homePath,
                                              const std::string &patchName)
{
    const auto folder = patchesPath.empty() ? homePath : patchesPath;
    const auto stem = safeFileStem(patchName);
    if (patchName == "Init" || stem.empty())
        return fileFor(folder);
    return fileFor((folder / stem).replace_extension(".plenx"));
}

void PluginEditor::doLoadPatch()
{
    const auto home = pathOf(juce::File::getSpecialLocation(juce::File::userHomeDirectory));
    const auto start = presetManager->userPatchesPath.empty() ? home : presetManager->userPatchesPath;
    fileChooser = std::make_unique<juce::FileChooser>("Load Patch", fileFor(start), patchPattern,
                                                      true, false, nullptr);
    fileChooser->launchAsync(juce::FileBrowserComponent::openMode |
                                 juce::FileBrowserComponent::canSelectFiles,
                             [safe = juce::Component::SafePointer<PluginEditor>(this)](
                                 const juce::FileChooser &c) {
                                 auto *ed = safe.getComponent();
                                 if (!ed || c.getResults().size() != 1)
                                     return;
                                 ed->loadFromFile(pathOf(c.getResult()));
                             });
}

void PluginEditor::doSavePatch()
{
    const auto home = pathOf(juce::File::getSpecialLocation(juce::File::userHomeDirectory));
    fileChooser = std::make_unique<juce::FileChooser>(
        "Save Patch", proposedSaveLocation(presetManager->userPatchesPath, home, patchCopy.name),
        patchPattern, true, false, nullptr);
    fileChooser->launchAsync(juce::FileBrowserComponent::saveMode |
                                 juce::FileBrowserComponent::canSelectFiles |
                                 juce::FileBrowserComponent::warnAboutOverwriting,
                             [safe = juce::Component::SafePointer<PluginEditor>(this)](
                                 const juce::FileChooser &c) {
                                 auto *ed = safe.getComponent();
                                 if (!ed || c.getResults().size() != 1)
                                     return;
                                 ed->saveToFile(pathOf(c.getResult()));
                             });
}

void PluginEditor::loadFromFile(const std::filesystem::path &file)
{
    presetManager->loadUserPresetDirect(patchCopy, mainToAudio, names, file);
}

void PluginEditor::warnAboutPatchFile(const char *title, const std::string &message)
{
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, title,
                                           juce::String::fromUTF8(message.c_str()), "OK", this);
}

bool PluginEditor::saveToFile(const std::filesystem::path &file)
{
    const auto cannotSave = "The patch could not be saved to\n" + file.string();
    // The engine has to take the new name and the clean mark, or this editor would
    // show a saved patch that the engine, and so the host, keeps as modified under
    // the old name. Only this thread queues, so room found now is still there below.
    constexpr size_t saveMessages{2}; // SET_PATCH_NAME, MARK_CLEAN
    if (mainToAudio.freeSpace() < saveMessages || !names.hasRoom())
    {
        PLENNA_LOG("Patch not saved to '{}': the engine's message queue is full", file.string());
        warnAboutPatchFile("Save Patch", cannotSave);
        return false;
    }
    // The file carries the new name, so the copy holds it while it is written; the
    // engine and the selector hear of it only once the file exists, so a failed
    // save leaves name and modified mark as they were.
    const std::string oldName = patchCopy.name;
    const std::string newName = file.stem().string();
    patchCopy.setName(newName.c_str());
    std::string whyNot;
    if (!presetManager->saveUserPresetDirect(patchCopy, file, &whyNot))
    {
        patchCopy.setName(oldName.c_str());
        warnAboutPatchFile("Save Patch", cannotSave + "\n" + whyNot);
        return false;
    }
    setPatchNameTo(newName);
    presetBinding->dirtyMark = false;
    pushToAudio(Engine::MainToAudioMsg::MARK_CLEAN, 1);
    requestParamsFlush();
    repaint();
    return true;
}
} // namespace quorvel::plenna::ui
