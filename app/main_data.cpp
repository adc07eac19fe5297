#include "app/main_data.h"

#include "core/datafile.h"
#include "core/settings_pool.h"

namespace kv {

namespace {

class MainDataFile : public IMainData {
public:
    void Load(const std::filesystem::path& folder, StringList& settings) override {
        LoadDataFile(folder, Key(), contents_);
        settings = contents_.settings;
    }

    const DataFileContents& PrepareSave(StringList& settings) override {
        // The keys kept by other parts of the window are carried over as
        // they stand in the list; the stamp of the save is new.
        DataFileSaveKeys keys;
        keys.treeSettings = GetValue(settings, dfkey::TreeSettings);
        keys.histories = ReadHistories(settings);
        keys.additionFields = GetValue(settings, dfkey::AdditionFields);
        keys.groups = GetValue(settings, dfkey::GroupsStg);
        StoreSaveKeys(settings, keys, Now());
        contents_.settings = settings;
        return contents_;
    }
    std::string KeyText() const override { return Key(); }

    void Clear() override { contents_.Clear(); }
    bool NewerVersion() const override { return contents_.IsNewerFormat(); }
    DataFileContents* Contents() override { return &contents_; }

private:
    static std::string Key() {
        return IniReadString(GetIniFileName(), kDataFileKeySection, kDataFileKeyName, kDefaultDataFileKey);
    }
    DataFileContents contents_;
};

}  // namespace

std::unique_ptr<IMainData> CreateMainData() { return std::make_unique<MainDataFile>(); }

}  // namespace kv
