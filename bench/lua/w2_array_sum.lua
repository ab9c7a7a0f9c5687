-- W2: fill a 1,000,000-element array and sum it, ten times.
local a = {}
local s = 0
for k = 0, 9 do
    for i = 0, 999999 do a[i + 1] = i * 0.5 end
    s = 0
    for i = 0, 999999 do s = s + a[i + 1] end
end
os.exit(0)
