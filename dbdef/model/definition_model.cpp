#include "dbdef/model/definition_model.h"

namespace dbdef {
namespace {
DefinitionModel model;
ModelFiles files;
}  // namespace

DefinitionModel& Model() { return model; }
ModelFiles& Files() { return files; }

}  // namespace dbdef
