#include "ClapPlugin.h"

#include <cmath>

namespace vesk::clap
{
namespace
{
    /** A parameter's CLAP id: a hash of its framework id, so that it stays
        the same when parameters are added or reordered. */
    clap_id hashId (const juce::String& text) noexcept
    {
        uint32_t hash = 2166136261u;

        for (auto* p = text.toRawUTF8(); *p != 0; ++p)
            hash = (hash ^ (uint8_t) *p) * 16777619u;

        return hash;
    }

    bool looksNumeric (const juce::String& text)
    {
        const auto first = text[0];
        return juce::CharacterFunctions::isDigit (first) || first == '-' || first == '+' || first == '.';
    }
}

//==============================================================================
double ClapPlugin::Param::toPlain (float normalised) const
{
    return ranged != nullptr ? (double) ranged->convertFrom0to1 (normalised) : (double) normalised;
}

float ClapPlugin::Param::toNormalised (double plain) const
{
    const auto clamped = juce::jlimit (minPlain(), maxPlain(), plain);
    return ranged != nullptr ? ranged->convertTo0to1 ((float) clamped) : (float) clamped;
}

double ClapPlugin::Param::minPlain() const
{
    return ranged != nullptr ? (double) ranged->getNormalisableRange().start : 0.0;
}

double ClapPlugin::Param::maxPlain() const
{
    return ranged != nullptr ? (double) ranged->getNormalisableRange().end : 1.0;
}

//==============================================================================
void ClapPlugin::buildParams()
{
    params.clear();
    bypassParam = nullptr;

    for (auto* parameter : processor->getParameters())
    {
        auto param = std::make_unique<Param>();
        param->parameter = parameter;
        param->ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        param->isBypass = parameter == processor->getBypassParameter();

        const auto name = param->ranged != nullptr ? param->ranged->getParameterID()
                                                   : juce::String (parameter->getParameterIndex());
        auto id = hashId (name);

        while (id == CLAP_INVALID_ID || findParam (id) != nullptr)
            ++id;

        param->id = id;

        if (param->isBypass)
            bypassParam = param.get();

        params.push_back (std::move (param));
    }
}

const ClapPlugin::Param* ClapPlugin::findParam (clap_id id) const noexcept
{
    for (const auto& p : params)
        if (p->id == id)
            return p.get();

    return nullptr;
}

ClapPlugin::Param* ClapPlugin::findParam (clap_id id) noexcept
{
    return const_cast<Param*> (static_cast<const ClapPlugin*> (this)->findParam (id));
}

bool ClapPlugin::paramInfo (uint32_t index, clap_param_info_t& info) const
{
    if (index >= params.size())
        return false;

    const auto& p = *params[index];
    info = {};
    info.id = p.id;
    info.cookie = nullptr;

    // The framework snaps values to the parameter's own interval; CLAP's
    // stepped flag means whole numbers only, so it is kept for switches.
    if (p.parameter->isAutomatable())
        info.flags |= CLAP_PARAM_IS_AUTOMATABLE;

    if (p.isBypass)
        info.flags |= CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED;
    else if (p.parameter->isBoolean()
             || (p.ranged != nullptr && p.parameter->isDiscrete()
                 && juce::approximatelyEqual (p.ranged->getNormalisableRange().interval, 1.0f)))
        info.flags |= CLAP_PARAM_IS_STEPPED;

    p.parameter->getName (CLAP_NAME_SIZE - 1).copyToUTF8 (info.name, CLAP_NAME_SIZE);
    info.min_value = p.minPlain();
    info.max_value = p.maxPlain();
    info.default_value = p.toPlain (p.parameter->getDefaultValue());
    return true;
}

bool ClapPlugin::paramValue (clap_id id, double& value) const
{
    const auto* p = findParam (id);

    if (p == nullptr)
        return false;

    value = p->toPlain (p->parameter->getValue());
    return true;
}

bool ClapPlugin::paramValueToText (clap_id id, double value, char* text, uint32_t capacity) const
{
    const auto* p = findParam (id);

    if (p == nullptr || text == nullptr || capacity == 0 || ! std::isfinite (value))
        return false;

    const auto maxLength = (int) std::min<uint32_t> (capacity - 1, 1024);
    p->parameter->getText (p->toNormalised (value), maxLength).copyToUTF8 (text, capacity);
    return true;
}

bool ClapPlugin::paramTextToValue (clap_id id, const char* text, double& value) const
{
    const auto* p = findParam (id);

    if (p == nullptr || text == nullptr)
        return false;

    const auto trimmed = juce::String (juce::CharPointer_UTF8 (text)).trim();

    if (trimmed.isEmpty())
        return false;

    // A continuous parameter reads numbers; anything else is not a value.
    if (! p->parameter->isDiscrete() && ! p->parameter->isBoolean() && ! looksNumeric (trimmed))
        return false;

    value = p->toPlain (p->parameter->getValueForText (trimmed));
    return true;
}

//==============================================================================
void ClapPlugin::flushParams (const clap_input_events_t* in, const clap_output_events_t* out)
{
    if (processor == nullptr)
        return;

    bool changed = false;

    if (in != nullptr && in->size != nullptr && in->get != nullptr)
    {
        const auto numEvents = in->size (in);

        for (uint32_t i = 0; i < numEvents; ++i)
            if (const auto* event = in->get (in, i))
                changed = applyParamEvent (*event) || changed;
    }

    // Inactive, the host flushes on its main thread and the listeners can
    // hear of it at once; active, this is the audio thread.
    if (! active.load())
        deliverHostValues();
    else if (changed && host.request_callback != nullptr)
        host.request_callback (&host);

    drainOutgoing (out);
}

bool ClapPlugin::applyParamEvent (const clap_event_header_t& header)
{
    // Gestures from the host only frame its own edits; values are all we need.
    if (header.space_id != CLAP_CORE_EVENT_SPACE_ID
        || header.type != CLAP_EVENT_PARAM_VALUE
        || header.size < sizeof (clap_event_param_value_t))
        return false;

    const auto& event = reinterpret_cast<const clap_event_param_value_t&> (header);

    if (auto* param = findParam (event.param_id); param != nullptr && std::isfinite (event.value))
        return applyHostValue (*param, event.value);

    return false;
}

bool ClapPlugin::applyHostValue (Param& param, double plain)
{
    // The processor reads the parameter's own value each block, so setting it
    // is all the sound needs. Its listeners (the parameter store, the editor's
    // attachment, this plug-in) take locks and may post a message, so they
    // hear of it later on the main thread. True when a notice newly waits.
    param.parameter->setValue (param.toNormalised (plain));
    return ! param.notifyPending.exchange (true, std::memory_order_acq_rel);
}

void ClapPlugin::deliverHostValues()
{
    for (auto& param : params)
    {
        if (! param->notifyPending.exchange (false, std::memory_order_acq_rel))
            continue;

        const juce::ScopedValueSetter<const Param*> announcing (announcingHostValue, param.get());
        param->parameter->sendValueChangedMessageToListeners (param->parameter->getValue());
    }
}

//==============================================================================
void ClapPlugin::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue)
{
    if (loadingState.load() || ! isEditFromMessageThread (index))
        return;

    const auto& param = *params[(size_t) index];

    // The host's own value coming back through the listeners.
    if (&param == announcingHostValue)
        return;

    pushOutgoing ({ CLAP_EVENT_PARAM_VALUE, param.id, param.toPlain (newValue) });
    requestParamFlush();
}

void ClapPlugin::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (isEditFromMessageThread (index))
    {
        pushOutgoing ({ CLAP_EVENT_PARAM_GESTURE_BEGIN, params[(size_t) index]->id, 0.0 });
        requestParamFlush();
    }
}

void ClapPlugin::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (isEditFromMessageThread (index))
    {
        pushOutgoing ({ CLAP_EVENT_PARAM_GESTURE_END, params[(size_t) index]->id, 0.0 });
        requestParamFlush();
    }
}

bool ClapPlugin::isEditFromMessageThread (int index) const
{
    // The editor's edits come from the message thread. Keeping every other
    // thread out leaves the queue to the host with one producer.
    return juce::isPositiveAndBelow (index, (int) params.size()) && juce::MessageManager::existsAndIsCurrentThread();
}

void ClapPlugin::pushOutgoing (const OutgoingEvent& event)
{
    // A full queue means the host has stopped flushing; newer events are
    // dropped rather than blocking the editor.
    const auto scope = outgoingFifo.write (1);

    if (scope.blockSize1 > 0)
        outgoing[(size_t) scope.startIndex1] = event;
    else if (scope.blockSize2 > 0)
        outgoing[(size_t) scope.startIndex2] = event;
}

void ClapPlugin::requestParamFlush()
{
    if (hostParams != nullptr && hostParams->request_flush != nullptr)
        hostParams->request_flush (&host);
}

void ClapPlugin::drainOutgoing (const clap_output_events_t* out)
{
    if (out == nullptr || out->try_push == nullptr)
        return;

    while (outgoingFifo.getNumReady() > 0)
    {
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        outgoingFifo.prepareToRead (1, start1, size1, start2, size2);
        const auto& e = outgoing[(size_t) (size1 > 0 ? start1 : start2)];

        bool pushed = false;

        if (e.type == CLAP_EVENT_PARAM_VALUE)
        {
            clap_event_param_value_t event {};
            event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, e.type, 0 };
            event.param_id = e.paramId;
            event.note_id = -1;
            event.port_index = -1;
            event.channel = -1;
            event.key = -1;
            event.value = e.value;
            pushed = out->try_push (out, &event.header);
        }
        else
        {
            clap_event_param_gesture_t event {};
            event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, e.type, 0 };
            event.param_id = e.paramId;
            pushed = out->try_push (out, &event.header);
        }

        if (! pushed)
            break;

        outgoingFifo.finishedRead (1);
    }
}

} // namespace vesk::clap
