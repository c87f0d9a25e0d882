#pragma once

class CMachine;

// Watches the instructions that CMachine::Run executes, one at a time.
class CStepObserver {
public:
    // Before Run looks whether it may fetch: a key that ends a key wait is
    // not yet stored in its register.
    virtual void BeforeStep(const CMachine& machine) = 0;
    // fetched: an instruction ran; false ends the Run.
    virtual void AfterStep(const CMachine& machine, bool fetched) = 0;

protected:
    ~CStepObserver() = default;
};
