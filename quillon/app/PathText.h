// A file path between Qt's text and std::filesystem (and the UTF-8 the services carry). Linux
// file names are bytes, which QFile's name encoding keeps as they are; Windows ones are UTF-16,
// taken over code unit for code unit.
#pragma once

#include <QString>
#include <filesystem>
#include <string>

QString PathText(const std::filesystem::path& path);
std::filesystem::path TextPath(const QString& text);
// The path as the services pass it: the name's own bytes on Linux, UTF-8 on Windows.
std::string PathBytes(const std::filesystem::path& path);
QString BytesPathText(const std::string& bytes);
