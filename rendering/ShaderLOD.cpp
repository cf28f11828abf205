// The level of detail chosen from GameInfo's quality level.
#include "rendering/ShaderLOD.h"

#include "engine/core/Application.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Shader.h"
#include "framework/GameInfo.h"

// Caps the shader level of detail once, at start: Low quality takes the low value and every other
// level the high one. In the editor, or with no GameInfo, the global setting is left as it was.
void ShaderLOD::Start() {
    if (Engine::Application::isEditor()) return;
    GameInfo* info = GameInfo::instance();
    if (!info) return;
    Engine::Shader::globalMaximumLOD(info->qualityLevel == QualityLevel::Low ? _lowShaderValue : _highShaderValue);
}

const Engine::TypeInfo& ShaderLOD::Type() {
    static const auto info = Engine::TypeInfo::Define<ShaderLOD, Engine::Behaviour>("ShaderLOD")
                                 .Field("_highShaderValue", &ShaderLOD::_highShaderValue)
                                 .Field("_lowShaderValue", &ShaderLOD::_lowShaderValue);
    return info;
}
