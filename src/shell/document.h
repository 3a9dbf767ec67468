// The document: it holds no game data (the position, the record and the settings are
// process-wide tables of their subsystems), only the modified flag, and it decides
// whether the program may close.
#pragma once

namespace quendo {

class CTanzaDoc {
  public:
    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }
    // 1: the program may close; 0: it stays. Asks, beeps or refuses by the application
    // mode, then offers to save a modified record.
    int SaveModified();

  private:
    bool modified_ = false;
};

extern CTanzaDoc* main_document;

}  // namespace quendo
