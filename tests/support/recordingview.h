// SPDX-License-Identifier: GPL-3.0-or-later
// A main window for tests of MainCommands: it records what the commands show (the team list, the
// selection, the folders, which commands are enabled) and the questions they ask, which it
// answers with `yes`.
#pragma once

#include <string>
#include <vector>

#include "program/maincommands.h"

namespace dp::test {

class RecordingView : public MainView {
  public:
    void showcaption(const std::string&) override {}
    void showstatus(const std::string&) override {}
    void showteamlist(const std::vector<std::string>& names) override { teams = names; }
    void showselection(int position) override { selection = position; }
    void showfolders(const std::string& input, const std::string& output) override {
        inputFolder = input;
        outputFolder = output;
    }
    void showcommands(const CommandStates& states) override { commands = states; }
    void showoptions(bool, bool, bool) override {}
    bool askyesno(const std::string&, const std::string& question) override {
        questions.push_back(question);
        return yes;
    }

    std::vector<std::string> teams;
    int selection = -1;
    CommandStates commands;
    std::vector<std::string> questions;
    std::string inputFolder;
    std::string outputFolder;
    bool yes = false;  // the answer to every question
};

}  // namespace dp::test
