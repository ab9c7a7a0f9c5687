-- W3: nested loops with remainders and logic operators, 3,000,000 inner iterations.
local c = 0
for i = 0, 2999 do
    for j = 0, 999 do
        if (i % 7 == 0 or j % 3 == 1) and not (j % 5 == 2) then c = c + 1 end
    end
end
os.exit(0)
