#pragma once
// The encrypted file store: saves a text to a file encrypted with XXTEA and loads it back. The caller chooses
// the path. File layout: the type byte(s) ("X"), the filler 00 CC CC, the ciphertext's byte count as 32-bit
// little-endian, then the ciphertext (see XXTEA.h). Loading skips the first 8 bytes unread.
//
// The key is the build setting `xxtea_key` (a 32-digit hexadecimal text; only its first 16 bytes take
// effect). The app hands it over with SetKey at start; scripts may read and replace it as `s_strKey`. There is
// no built-in key: with none set, saving raises an error and loading logs its "read ... error:" line and gives
// the empty text, so nothing is ever written under a secret compiled into the program.
#include <string>

namespace hearth::net {

class XXTeaFile {
public:
    static inline std::string s_strKey;
    static inline int s_nFileHeadLen = 8;
    static inline std::string s_strFileType = "X";

    // Sets the file key (from the setting `xxtea_key`); the empty text means no key.
    static void SetKey(std::string key) { s_strKey = std::move(key); }
    static bool HasKey() { return !s_strKey.empty(); }

    // The decrypted text of the file at strName; the empty text when it does not exist (nothing logged) or
    // cannot be read or decrypted (logged at error level as "read " + strName + " error:" + the reason).
    static std::string LoadFileByXXTea(const std::string& strName);
    // Encrypts pData and writes it to strName, creating the folder when missing and replacing any old file.
    // A failure to create the folder or the file, or a missing key, raises core::Error; a failure while
    // writing is logged with the file name ("save " + strName + " error:" + the reason) and swallowed. The
    // old file is replaced only by a complete new one: after any failure it is as it was.
    static void SaveFileByXXTea(const std::string& strName, const std::string& pData);
    // Copies length bytes of Sdata from Sindex into Tdata at Tindex; on a range that does not fit, logs
    // "ByteCopy:" and the reason at error level, copies nothing and returns normally.
    static void ByteCopy(const std::string& Sdata, int Sindex, std::string& Tdata, int Tindex, int length);

    // The whole file image SaveFileByXXTea writes for pData under the current key (header and ciphertext).
    static std::string Encode(const std::string& pData);
    // The text of a file image as LoadFileByXXTea reads it; core::Error when it is too short or damaged.
    static std::string Decode(const std::string& fileBytes);
};

} // namespace hearth::net
