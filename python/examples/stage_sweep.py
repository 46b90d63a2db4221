"""A stage sweep: the light level at each of the six stages, and the histogram of the
readings at the highest stage that does not saturate."""
import warnings

import matplotlib.pyplot as plt
import numpy as np

import lumenrider51 as lr

with lr.open() as inst:
    factors = [10.0 ** row["exponent"] for row in inst.info["stages"]]
    start = inst.stage
    sweep = {}
    for stage in range(6):
        inst.stage = stage  # Gainpick's Set
        with warnings.catch_warnings():
            # The stages that saturate are part of the sweep: r.saturated marks them.
            warnings.simplefilter("ignore", lr.SaturatedWarning)
            sweep[stage] = inst.read(4000)
    inst.stage = start

stages = np.arange(6)
level = [sweep[k].values.mean() / factors[k] for k in stages]
spread = [sweep[k].values.std() / factors[k] for k in stages]
saturated = [sweep[k].saturated.mean() for k in stages]
best = max(k for k in stages if saturated[k] == 0)

fig, (left, right) = plt.subplots(1, 2, figsize=(10, 4), layout="constrained")
good = [k for k in stages if saturated[k] == 0]
left.errorbar(good, [level[k] for k in good], yerr=[spread[k] for k in good], fmt="o",
              capsize=4, label="mean and standard deviation")
over = [k for k in stages if saturated[k] > 0]
left.plot(over, [level[k] for k in over], "x", color="tab:red", label="saturated (65535)")
left.set_yscale("log")
left.set(xlabel="stage", ylabel="level (reading / stage factor)",
         title="Instrument %s: the sweep" % sweep[0].serial)
left.legend(loc="lower left")
values = sweep[best].values
right.hist(values, bins=60)
right.set(xlabel="raw reading", ylabel="readings",
          title="Stage %d: %d readings in %.2f s" % (best, len(values), sweep[best].elapsed[-1]))
fig.savefig("python-stage-sweep.png", dpi=100)
print("stage %d: mean %.1f, standard deviation %.2f" % (best, values.mean(), values.std()))
