#pragma once
#include <QByteArray>

// Settings files as a station that shares its file with other programs may
// have them: the station's own sections beside a bulk of foreign ones.
namespace BigSettings {

// The station's sections, every key the program reads with a value that is
// not its default, and the port given (none for an empty port).
QByteArray StationSections(const QByteArray &port = {});

// About `size` bytes: foreign sections of key lines (a logbook's entries),
// with the station sections before the bulk or after it.
QByteArray WithBulk(qsizetype size, bool bulkFirst, const QByteArray &station);

// Bytes from a fixed seed, rich in what an INI reader looks for ("[", "]",
// "=", ";", line ends, carriage returns, NUL, bytes that are not UTF-8).
QByteArray Garbage(qsizetype size, unsigned seed);

// What the station sections set, for checking that they were read.
inline constexpr int StationAppWidth = 1024;
inline constexpr int StationTop = 77;
inline constexpr const char *StationRadio3 = "Elecraft K4";
inline constexpr const char *StationAntenna = "4-el Yagi 20m";

} // namespace BigSettings
