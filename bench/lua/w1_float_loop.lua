-- W1: 10,000,000 iterations of float arithmetic, sin and a comparison.
local x = 0.0
local i = 0
while i < 10000000 do
    x = x + math.sin(i) * 0.5
    if x > 100 then x = 0 end
    i = i + 1
end
os.exit(0)
